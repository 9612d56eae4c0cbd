#!/usr/bin/env bash
# A full disk: the data folder on a tmpfs of a few KB that something else has
# filled. Saving the bag and the preferences fails with a logged error, play
# goes on (the script's checks of the bag and the store in memory hold, and the
# game quits normally), the last good inventory.dat, prefs.json and their
# backups stay byte for byte, and no temporary file is left. Once there is room
# again, the next change writes both files.
# Mounting needs root or a user namespace (unshare -rm); without either the
# test is skipped (exit 77).
# Usage: storage_full.sh BUILD_DIR
set -uo pipefail

if [ -z "${JX_STORAGE_FULL_NS:-}" ]; then
  probe=$(mktemp -d)
  if mount -t tmpfs -o size=4k tmpfs "$probe" 2>/dev/null; then
    umount "$probe"
    rmdir "$probe"
    export JX_STORAGE_FULL_NS=direct
  else
    rmdir "$probe"
    if unshare -rm true 2>/dev/null; then
      JX_STORAGE_FULL_NS=unshare exec unshare -rm bash "$0" "$@"
    fi
    echo "SKIP storage_full: cannot mount a tmpfs here (not root, and unshare -rm is refused)"
    exit 77
  fi
fi

# shellcheck source=common.bash
source "$(dirname "$0")/common.bash"
tool="$build/tools/jiangxin-save"
[ -x "$tool" ] || { echo "FAIL $tool is not built"; exit 1; }

data="$work/data"
mkdir -p "$data"
# 64 KB: room for the files and the game's other writes, then filled up below.
mount -t tmpfs -o size=64k,nr_inodes=64 tmpfs "$data" || { echo "FAIL cannot mount the tmpfs"; exit 1; }
trap 'umount "$data" 2>/dev/null; rm -rf "$work"' EXIT

# play NAME: runs the script text on stdin in the small data folder.
play() {
  cat > "$work/$1.jxs"
  "$game" --headless --data-dir "$data" --seed 1 --script "$work/$1.jxs" > "$work/$1.log" 2>&1
  echo $? > "$work/$1.rc"
}

# Good files first, each written twice so that the backups exist too.
play good <<'JXS'
scene InventoryTestScene
tap /Canvas/Controls/AddPaper
tap /Canvas/Controls/AddBamboo
set pref int gameStageInt 1
set pref int gameStageInt 2
expect bag 8 1
JXS
[ "$(cat "$work/good.rc")" = 0 ] || { echo "FAIL the first run did not pass"; tail -5 "$work/good.log"; exit 1; }
mkdir "$work/kept"
for f in inventory.dat inventory.dat.bak prefs.json prefs.json.bak; do
  [ -f "$data/$f" ] || { echo "FAIL the first run left no $f"; exit 1; }
  cp "$data/$f" "$work/kept/$f"
done

# The pictures' rasters are kept only where they leave room for the saves.
if [ -z "$(ls -A "$data/rasters" 2>/dev/null)" ]; then pass "no picture's raster takes the small disk's room"; else
  fail "rasters were written to the small disk"; ls -la "$data/rasters"; fi

# Fill the file system: blocks first, then what a small file more would take.
dd if=/dev/zero of="$data/filler" bs=1k 2>/dev/null
head -c 100 /dev/zero > "$data/filler2" 2>/dev/null
left=$(df --output=avail -B1 "$data" | tail -1 | tr -d ' ')
[ "$left" -lt 1024 ] || { echo "FAIL the tmpfs still has $left bytes free"; exit 1; }

# Play on with a full disk: more items, a used one, a new stage.
play full <<'JXS'
scene InventoryTestScene
expect bag 8 1
expect bag 3 1
tap /Canvas/Controls/AddPaper
tap /Canvas/Controls/AddPaper
tap /Canvas/Controls/UseBamboo
set pref int gameStageInt 3
frames 30
expect bag 8 3
expect bag 3 0
expect pref int gameStageInt 3
expect log "保存背包数据失败"
expect log "prefs: could not write"
JXS
rc=$(cat "$work/full.rc")
if [ "$rc" = 0 ]; then pass "play goes on on a full disk (the script's checks held, exit 0)"; else
  fail "the run on a full disk exited $rc"; tail -8 "$work/full.log"; fi
if grep -q "^\[error\] 保存背包数据失败: .*No space left on device" "$work/full.log"; then
  pass "a failed bag save is logged as an error naming the full disk"; else
  fail "no error line for the failed bag save"; grep -n "背包" "$work/full.log" | head -5; fi
if grep -q "^\[error\] prefs: could not write .*No space left on device" "$work/full.log"; then
  pass "a failed preference write is logged as an error naming the full disk"; else
  fail "no error line for the failed preference write"; grep -n "prefs" "$work/full.log" | head -5; fi
same=1
for f in inventory.dat inventory.dat.bak prefs.json prefs.json.bak; do
  cmp -s "$data/$f" "$work/kept/$f" || { same=0; fail "$f changed on the full disk"; }
done
[ $same = 1 ] && pass "the last good files and their backups are byte for byte as they were"
tmps=$(find "$data" -name '*.tmp.*' | wc -l)
if [ "$tmps" = 0 ]; then pass "no temporary file is left on the full disk"; else
  fail "$tmps temporary files left"; ls -la "$data"; fi

# A start on the full disk loads the last good files.
play reload <<'JXS'
scene InventoryTestScene
expect bag 8 1
expect bag 3 1
expect pref int gameStageInt 2
JXS
if [ "$(cat "$work/reload.rc")" = 0 ] && ! grep -qE "unusable|corrupt|从备份加载" "$work/reload.log"; then
  pass "a start on the full disk loads the last good bag and preferences"; else
  fail "the start on the full disk did not load the last good files"; tail -5 "$work/reload.log"; fi

# Room again: the next change writes both files.
rm -f "$data/filler" "$data/filler2"
play room <<'JXS'
scene InventoryTestScene
tap /Canvas/Controls/AddPaper
set pref int gameStageInt 4
JXS
if [ "$(cat "$work/room.rc")" = 0 ] && "$tool" dump "$data/inventory.dat" | grep -q '"id":8,"name":"宣纸","count":2' &&
  grep -q '"gameStageInt": 4' "$data/prefs.json"; then
  pass "with room again the next change is written"; else
  fail "with room again the files were not written"; tail -5 "$work/room.log"; "$tool" dump "$data/inventory.dat"; fi

[ $fails = 0 ]
