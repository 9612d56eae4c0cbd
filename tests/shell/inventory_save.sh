#!/usr/bin/env bash
# The bag's save file as the game leaves it: a script's adds and uses end up in
# inventory.dat (read back with jiangxin-save), the previous file is kept as
# inventory.dat.bak, a restarted game shows the same bag, and a damaged or
# missing inventory.dat falls back to the backup with the log naming it.
# Usage: inventory_save.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: inventory_save.sh BUILD_DIR}
game="$build/app/jiangxin"
tool="$build/tools/jiangxin-save"
fails=0
pass() { echo "PASS $1"; }
fail() { echo "FAIL $1"; fails=$((fails + 1)); }

for need in "$game" "$tool"; do
  [ -x "$need" ] || { echo "FAIL $need is not built"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
mkdir -p "$data"

# play NAME: runs the script text on stdin in the shared data folder.
play() {
  cat > "$work/$1.jxs"
  "$game" --headless --data-dir "$data" --seed 1 --script "$work/$1.jxs" > "$work/$1.log" 2>&1
}

dump_is() {  # dump_is FILE EXPECTED_JSON
  local got
  got=$("$tool" dump "$1" 2>&1) || { echo "  dump $1 failed: $got"; return 1; }
  python3 - "$got" "$2" <<'PY'
import json, sys
sys.exit(0 if json.loads(sys.argv[1]) == json.loads(sys.argv[2]) else 1)
PY
  local rc=$?
  [ $rc -eq 0 ] || echo "  $1 holds $got"
  return $rc
}

state_a='[{"id":3,"name":"细竹条","count":2},{"id":8,"name":"宣纸","count":1}]'
state_before='[{"id":3,"name":"细竹条","count":2},{"id":8,"name":"宣纸","count":1},{"id":0,"name":"苹果","count":1}]'

if play first <<'JXS'
scene InventoryTestScene
expect log "no path"
tap /Canvas/Controls/AddBamboo
tap /Canvas/Controls/AddPaper
tap /Canvas/Controls/AddBamboo
tap /Canvas/Controls/AddApple
tap /Canvas/Controls/EatApple
expect bag 0 0
JXS
then pass "a first run adds and uses by taps"; else fail "a first run adds and uses by taps"; cat "$work/first.log"; fi

dump_is "$data/inventory.dat" "$state_a" && pass "inventory.dat holds the bag in order of acquisition" ||
  fail "inventory.dat holds the bag in order of acquisition"
dump_is "$data/inventory.dat.bak" "$state_before" && pass "inventory.dat.bak holds the file before the last write" ||
  fail "inventory.dat.bak holds the file before the last write"

if play restart <<'JXS'
scene InventoryTestScene
expect log "背包数据从存档加载: inventory.dat"
expect log "背包数据加载成功"
expect bag 3 2
expect bag 8 1
expect bag 0 0
expect count /Canvas/BagPanel/SlotContainer 2
expect child /Canvas/BagPanel/SlotContainer 0 "细竹条(Clone)"
expect child /Canvas/BagPanel/SlotContainer 1 "宣纸(Clone)"
expect text "/Canvas/BagPanel/SlotContainer/细竹条(Clone)/Count" "2"
JXS
then pass "a restarted game shows the same bag"; else fail "a restarted game shows the same bag"; cat "$work/restart.log"; fi

# A damaged inventory.dat: the error is logged, the backup is loaded and the
# damaged file is kept aside; the next write makes a good inventory.dat again.
head -c 40 "$data/inventory.dat" > "$work/torn" && cp "$work/torn" "$data/inventory.dat"
if play damaged <<'JXS'
scene InventoryTestScene
expect log "加载背包数据失败: "
expect log "背包数据从备份加载: inventory.dat.bak"
expect bag 3 2
expect bag 8 1
expect bag 0 1
tap /Canvas/Controls/AddPaper
JXS
then pass "a damaged inventory.dat falls back to the backup"; else fail "a damaged inventory.dat falls back to the backup"; cat "$work/damaged.log"; fi
cmp -s "$work/torn" "$data/inventory.dat.corrupt" && pass "the damaged file is kept as inventory.dat.corrupt" ||
  fail "the damaged file is kept as inventory.dat.corrupt"
dump_is "$data/inventory.dat" '[{"id":3,"name":"细竹条","count":2},{"id":8,"name":"宣纸","count":2},{"id":0,"name":"苹果","count":1}]' &&
  pass "the next write replaces the damaged file" || fail "the next write replaces the damaged file"
dump_is "$data/inventory.dat.bak" "$state_before" && pass "the good backup survives that write" ||
  fail "the good backup survives that write"

# No inventory.dat at all: the backup is loaded.
rm -f "$data/inventory.dat"
if play missing <<'JXS'
scene InventoryTestScene
expect nolog "no path"
expect log "背包数据从备份加载: inventory.dat.bak"
expect bag 0 1
JXS
then pass "a missing inventory.dat loads the backup"; else fail "a missing inventory.dat loads the backup"; cat "$work/missing.log"; fi

# Both damaged: both errors, an empty bag, and play goes on.
printf 'not a save' > "$data/inventory.dat"
printf '\0\1\2' > "$data/inventory.dat.bak"
if play both <<'JXS'
scene InventoryTestScene
expect logcount "加载背包数据失败: " 2
expect bag 3 0
expect count /Canvas/BagPanel/SlotContainer 0
tap /Canvas/Controls/AddBamboo
expect bag 3 1
JXS
then pass "a damaged file and a damaged backup give an empty bag"; else fail "a damaged file and a damaged backup give an empty bag"; cat "$work/both.log"; fi

# Neither file: "no path".
rm -f "$data"/inventory.dat*
if play none <<'JXS'
scene InventoryTestScene
expect log "no path"
expect count /Canvas/BagPanel/SlotContainer 0
JXS
then pass "no file and no backup log \"no path\""; else fail "no file and no backup log \"no path\""; cat "$work/none.log"; fi

[ $fails -eq 0 ] && echo "all passed" || echo "$fails failed"
exit $((fails > 0))
