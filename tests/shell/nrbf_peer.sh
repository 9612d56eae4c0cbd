#!/usr/bin/env bash
# Our save files against an independent reader and writer of the same format:
# files jiangxin-save writes must read back in the peer with the same items,
# files the peer writes must dump with the same items, and a damaged file must
# make `dump` fail with exit 1.
# Usage: nrbf_peer.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: nrbf_peer.sh BUILD_DIR}
repo=$(cd "$(dirname "$0")/../.." && pwd)
peer="$repo/../shared/vectors/nrbf/peer.sh"
tool="$build/tools/jiangxin-save"
fails=0

pass() { echo "PASS $1"; }
fail() { echo "FAIL $1"; fails=$((fails + 1)); }

# The peer needs Mono (scripts/install-deps.sh installs it); without it this
# test must fail, not pass by skipping.
for need in mcs mono python3; do
  command -v "$need" >/dev/null 2>&1 || { echo "FAIL $need is not installed (run scripts/install-deps.sh)"; exit 1; }
done
[ -x "$tool" ] || { echo "FAIL $tool is not built"; exit 1; }
[ -f "$peer" ] || { echo "FAIL peer not found at $peer"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Both sides print JSON differently; compare the parsed lists.
same_json() {
  python3 - "$1" "$2" <<'EOF'
import json, sys
a, b = (json.load(open(p, encoding="utf-8")) for p in sys.argv[1:3])
sys.exit(0 if a == b else 1)
EOF
}

cases=(
  'empty|[]'
  'one|[{"id":0,"name":"apple","count":3}]'
  'bag|[{"id":3,"name":"细竹条","count":12},{"id":8,"name":"宣纸","count":2},{"id":6,"name":"白胶","count":1}]'
  'nulls_and_empty|[{"id":7,"name":null,"count":1},{"id":9,"name":"","count":2}]'
  'extremes|[{"id":-2147483648,"name":"棉花","count":2147483647},{"id":2147483647,"name":"egg","count":-1}]'
  'text|[{"id":8,"name":"𠀀🍎 café","count":1},{"id":10,"name":"say \"hi\" \\ ok","count":3},{"id":11,"name":"tab\there\nnewline","count":4}]'
  'same_names|[{"id":4,"name":"红木","count":1},{"id":4,"name":"红木","count":3}]'
)

for c in "${cases[@]}"; do
  name=${c%%|*}
  printf '%s\n' "${c#*|}" > "$work/$name.json"

  # ours -> peer
  if "$tool" write "$work/$name.json" "$work/$name.ours.dat" &&
     "$peer" read "$work/$name.ours.dat" > "$work/$name.peer.json" 2> "$work/$name.peer.err" &&
     same_json "$work/$name.json" "$work/$name.peer.json"; then
    pass "$name: written by jiangxin-save, read by the peer"
  else
    fail "$name: written by jiangxin-save, read by the peer"
    cat "$work/$name.peer.err" 2>/dev/null
  fi

  # peer -> ours
  if "$peer" write "$work/$name.json" "$work/$name.peer.dat" 2> "$work/$name.peerw.err" &&
     "$tool" dump "$work/$name.peer.dat" > "$work/$name.dump.json" &&
     same_json "$work/$name.json" "$work/$name.dump.json"; then
    pass "$name: written by the peer, dumped by jiangxin-save"
  else
    fail "$name: written by the peer, dumped by jiangxin-save"
    cat "$work/$name.peerw.err" 2>/dev/null
  fi
done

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
echo "all checks passed"
