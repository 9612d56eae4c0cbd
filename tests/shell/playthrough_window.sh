#!/usr/bin/env bash
# The whole playthrough (tests/scripts/playthrough.jxs, a new game to the
# fair's ending by taps and key presses) in a real window on a virtual screen:
# the game without --headless under xvfb-run, paced by the window, taking a
# screenshot of every scene it passes through. The pictures go to the folder
# in JX_PLAYTHROUGH_SHOTS when it is set (CI keeps them there), otherwise to a
# scratch folder removed at the end; never into the source tree.
# The window keeps real time, so the run lasts minutes: CTest skips it unless
# JX_WINDOW_PLAYTHROUGH=1; CI runs it once, as a step of its own (.ci/run).
# Usage: [JX_WINDOW_PLAYTHROUGH=1] [JX_PLAYTHROUGH_SHOTS=DIR] playthrough_window.sh BUILD_DIR
set -uo pipefail

# shellcheck source=common.bash
source "$(dirname "$0")/common.bash"
if [ "${JX_WINDOW_PLAYTHROUGH:-0}" != 1 ]; then
  echo "SKIP the playthrough in a window takes minutes: JX_WINDOW_PLAYTHROUGH=1 runs it"
  exit 77
fi
if ! command -v xvfb-run > /dev/null; then
  echo "SKIP no xvfb-run: the window cannot be opened"
  exit 77
fi
src=$(cd "$(dirname "$0")/../.." && pwd)
script="$src/tests/scripts/playthrough.jxs"
shots=${JX_PLAYTHROUGH_SHOTS:-$work/shots}
mkdir -p "$work/data" "$shots"
# Every picture the playthrough takes, from its pieces.
mapfile -t wanted < <(cat "$script" "$src"/tests/scripts/playthrough/*.jxs | sed -n 's/^screenshot \([^ ]*\.png\)$/\1/p')
before=$(find "$src" -maxdepth 1 -name '*.png'; find "$src/tests/scripts" -name '*.png')

start=$(date +%s)
# Bounded: the run takes a few minutes of real time; a hang fails here.
timeout -k 10 1200 xvfb-run -a -s "-screen 0 1920x1080x24" \
  "$game" --data-dir "$work/data" --seed 1 --script "$script" --screenshot-dir "$shots" \
  > "$work/log" 2>&1
rc=$?
echo "the window run took $(($(date +%s) - start)) s"

if [ $rc -eq 0 ] && grep -q "script playthrough.jxs: .* checks passed" "$work/log"; then
  pass "the playthrough passes in a window"
else
  fail "the playthrough passes in a window (exit $rc)"
  grep -v "^\[info\]" "$work/log" | tail -20
fi
if grep -q "drawing with the .* renderer at" "$work/log"; then
  pass "it drew in a window"
else
  fail "it drew in a window"
fi

missing=0
for f in "${wanted[@]}"; do
  # A PNG starts with its eight-byte signature.
  if [ "$(head -c 8 "$shots/$f" 2> /dev/null | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
    echo "  no picture $shots/$f"
    missing=$((missing + 1))
  fi
done
if [ ${#wanted[@]} -gt 0 ] && [ $missing -eq 0 ]; then
  pass "a screenshot of every scene (${#wanted[@]} pictures in $shots)"
else
  fail "a screenshot of every scene ($missing of ${#wanted[@]} missing)"
fi

after=$(find "$src" -maxdepth 1 -name '*.png'; find "$src/tests/scripts" -name '*.png')
if [ "$before" = "$after" ]; then
  pass "no picture landed in the source tree"
else
  fail "no picture landed in the source tree"
fi

[ $fails -eq 0 ] && echo "all passed" || echo "$fails failed"
exit $((fails > 0))
