#!/usr/bin/env bash
# Our save files against an independent reader and writer of the same format:
# files jiangxin-save writes must read back in the peer with the same items,
# files the peer writes must dump with the same items, and a damaged file must
# make `dump` fail with exit 1. The peer is tests/peer/ (C# on the classic .NET
# binary serializer), built here with Mono's mcs and run with mono; without
# Mono the peer checks are skipped (exit 77, which CTest reports as skipped)
# and the checks of the tool alone still run.
# Usage: nrbf_peer.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: nrbf_peer.sh BUILD_DIR}
repo=$(cd "$(dirname "$0")/../.." && pwd)
tool="$build/tools/jiangxin-save"
fails=0

pass() { echo "PASS $1"; }
fail() { echo "FAIL $1"; fails=$((fails + 1)); }

[ -x "$tool" ] || { echo "FAIL $tool is not built"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cases=(
  'empty|[]'
  'one|[{"id":0,"name":"apple","count":3}]'
  'bag|[{"id":3,"name":"细竹条","count":12},{"id":8,"name":"宣纸","count":2},{"id":6,"name":"白胶","count":1}]'
  'nulls_and_empty|[{"id":7,"name":null,"count":1},{"id":9,"name":"","count":2}]'
  'extremes|[{"id":-2147483648,"name":"棉花","count":2147483647},{"id":2147483647,"name":"egg","count":-1}]'
  'text|[{"id":8,"name":"𠀀🍎 café","count":1},{"id":10,"name":"say \"hi\" \\ ok","count":3},{"id":11,"name":"tab\there\nnewline","count":4}]'
  'same_names|[{"id":4,"name":"红木","count":1},{"id":4,"name":"红木","count":3}]'
)

# --- the peer, when Mono is there ---
missing=""
for need in mcs mono python3; do
  command -v "$need" >/dev/null 2>&1 || missing="$missing $need"
done

if [ -z "$missing" ]; then
  peer_dir="$work/peer"
  mkdir -p "$peer_dir"
  if mcs -nologo -target:library -out:"$peer_dir/GameScripts.dll" "$repo/tests/peer/SaveRecords.cs" &&
     mcs -nologo -out:"$peer_dir/save-peer.exe" -r:"$peer_dir/GameScripts.dll" "$repo/tests/peer/SavePeer.cs"; then
    pass "the peer builds with mcs"
  else
    echo "FAIL the peer (tests/peer/*.cs) does not build"
    exit 1
  fi
  peer() { mono "$peer_dir/save-peer.exe" "$@"; }

  # The peer speaks item lines ("ID COUNT =HEX" or "ID COUNT -"); these turn a
  # JSON list into them and compare a JSON list with them.
  to_lines() {
    python3 - "$1" <<'PY'
import json, sys
for it in json.load(open(sys.argv[1], encoding="utf-8")):
    name = "-" if it["name"] is None else "=" + it["name"].encode("utf-8").hex()
    print(it["id"], it["count"], name)
PY
  }
  same_items() {  # JSON_FILE LINES_FILE
    python3 - "$1" "$2" <<'PY'
import json, sys
want = json.load(open(sys.argv[1], encoding="utf-8"))
got = []
for line in open(sys.argv[2], encoding="ascii").read().splitlines():
    i, c, n = line.split(" ")
    got.append({"id": int(i), "count": int(c),
                "name": None if n == "-" else bytes.fromhex(n[1:]).decode("utf-8")})
sys.exit(0 if want == got else 1)
PY
  }
  same_json() {
    python3 - "$1" "$2" <<'PY'
import json, sys
a, b = (json.load(open(p, encoding="utf-8")) for p in sys.argv[1:3])
sys.exit(0 if a == b else 1)
PY
  }

  for c in "${cases[@]}"; do
    name=${c%%|*}
    printf '%s\n' "${c#*|}" > "$work/$name.json"

    # ours -> peer
    if "$tool" write "$work/$name.json" "$work/$name.ours.dat" &&
       peer read "$work/$name.ours.dat" > "$work/$name.peer.txt" 2> "$work/$name.peer.err" &&
       same_items "$work/$name.json" "$work/$name.peer.txt"; then
      pass "$name: written by jiangxin-save, read by the peer"
    else
      fail "$name: written by jiangxin-save, read by the peer"
      cat "$work/$name.peer.err" 2>/dev/null
    fi
    # The peer warns about bytes after the end of the stream; ours leaves none.
    if [ -s "$work/$name.peer.err" ]; then fail "$name: the peer warned"; cat "$work/$name.peer.err"; fi

    # peer -> ours
    if to_lines "$work/$name.json" > "$work/$name.txt" &&
       peer write "$work/$name.txt" "$work/$name.peer.dat" 2> "$work/$name.peerw.err" &&
       "$tool" dump "$work/$name.peer.dat" > "$work/$name.dump.json" &&
       same_json "$work/$name.json" "$work/$name.dump.json"; then
      pass "$name: written by the peer, dumped by jiangxin-save"
    else
      fail "$name: written by the peer, dumped by jiangxin-save"
      cat "$work/$name.peerw.err" 2>/dev/null
    fi
    # The peer saves a copied list, as the game does: our bytes are its bytes.
    if cmp -s "$work/$name.ours.dat" "$work/$name.peer.dat"; then
      pass "$name: our file is the peer's byte for byte"
    else
      fail "$name: our file differs from the peer's"
    fi
  done

  # The peer must refuse what we refuse, or the checks above prove little.
  head -c 300 "$work/bag.ours.dat" > "$work/cut.dat"
  if peer read "$work/cut.dat" > /dev/null 2>&1; then fail "the peer reads a truncated file"; else pass "the peer refuses a truncated file"; fi
fi

# --- the tool alone ---
[ -f "$work/bag.ours.dat" ] || { printf '%s\n' "${cases[2]#*|}" > "$work/bag.json"; "$tool" write "$work/bag.json" "$work/bag.ours.dat"; }

# A damaged file: dump exits 1 with a message on stderr.
head -c 300 "$work/bag.ours.dat" > "$work/cut.dat"
"$tool" dump "$work/cut.dat" > /dev/null 2> "$work/cut.err"
rc=$?
if [ "$rc" -eq 1 ] && [ -s "$work/cut.err" ]; then pass "truncated file: dump exits 1"; else fail "truncated file: dump exit $rc"; fi

printf 'not a save file' > "$work/junk.dat"
"$tool" dump "$work/junk.dat" > /dev/null 2>&1
rc=$?
if [ "$rc" -eq 1 ]; then pass "junk file: dump exits 1"; else fail "junk file: dump exit $rc"; fi

# Bad JSON for write: exit 1; wrong arguments: exit 2.
printf '[{"id":1,"name":"x"}]' > "$work/bad.json"
"$tool" write "$work/bad.json" "$work/bad.dat" > /dev/null 2>&1
rc=$?
if [ "$rc" -eq 1 ]; then pass "item without count: write exits 1"; else fail "item without count: write exit $rc"; fi

"$tool" frobnicate > /dev/null 2>&1
rc=$?
if [ "$rc" -eq 2 ]; then pass "wrong arguments: exit 2"; else fail "wrong arguments: exit $rc"; fi

if [ "$fails" -ne 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
if [ -n "$missing" ]; then
  echo "SKIP the peer checks: not installed:$missing (scripts/install-deps.sh installs mono-mcs and mono-runtime); the tool's own checks passed"
  exit 77
fi
echo "all checks passed"
