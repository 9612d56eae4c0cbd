#!/usr/bin/env bash
# SIGTERM and SIGINT end a run that would go on for an hour or a day as a
# closed window does: within seconds, with the app-quit event sent (so the bag
# is written to inventory.dat) and the exit status 128 + the signal. Headless
# with --frames, headless inside a script, and in a window on a virtual screen
# when xvfb-run is there.
# Usage: quit_signals.sh BUILD_DIR
set -uo pipefail

# shellcheck source=common.bash
source "$(dirname "$0")/common.bash"
printf 'scene InventoryTestScene\nframes 216000\n' > "$work/forever.jxs"

# run_until_signal NAME SIGNAL COMMAND...: starts COMMAND (which writes its pid
# to $work/NAME.pid and its exit status to $work/NAME.rc), waits for the scene,
# sends SIGNAL and waits up to 30 s for the exit.
run_until_signal() {
  local name=$1 sig=$2
  shift 2
  local data="$work/$name.data"
  mkdir -p "$data"
  ( "$@" "$data" > "$work/$name.log" 2>&1 ) &
  local waiter=$! pid="" t
  for t in $(seq 300); do
    [ -z "$pid" ] && [ -s "$work/$name.pid" ] && pid=$(cat "$work/$name.pid")
    [ -n "$pid" ] && grep -q "scene loaded: InventoryTestScene" "$work/$name.log" && break
    sleep 0.1
  done
  if [ -z "$pid" ]; then
    echo "  $name never started"; cat "$work/$name.log"; kill -KILL $waiter 2>/dev/null; return 1
  fi
  sleep 0.5  # a few frames in
  kill -s "$sig" "$pid"
  for t in $(seq 300); do
    [ -s "$work/$name.rc" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/$name.rc" ]; then
    echo "  $name still running 30 s after SIG$sig"; kill -KILL "$pid" 2>/dev/null; wait $waiter; return 1
  fi
  wait $waiter
  local rc want
  rc=$(cat "$work/$name.rc")
  want=$((128 + $(kill -l "$sig")))
  [ "$rc" = "$want" ] || { echo "  $name exited $rc, not $want"; tail -5 "$work/$name.log"; return 1; }
  [ -f "$data/inventory.dat" ] || { echo "  $name left no inventory.dat"; tail -5 "$work/$name.log"; return 1; }
  grep -q "背包数据保存成功" "$work/$name.log" || { echo "  $name did not log the save"; return 1; }
}

# launcher MODE ARGS...: a script that starts the game with ARGS and the data
# folder it is given, writing the game's pid and exit status beside the log.
launcher() {
  local mode=$1
  shift
  cat > "$work/$mode.sh" <<SH
#!/usr/bin/env bash
name=\$1 data=\$2
"$game" --data-dir "\$data" --seed 1 $* &
echo \$! > "$work/\$name.pid"; wait \$!; echo \$? > "$work/\$name.rc"
SH
  chmod +x "$work/$mode.sh"
}
launcher headless_frames --headless --scene InventoryTestScene --frames 5000000
launcher headless_script --headless --script "$work/forever.jxs"
launcher window --scene InventoryTestScene

modes="headless_frames headless_script"
if command -v xvfb-run > /dev/null; then
  modes="$modes window"
else
  echo "SKIP no xvfb-run: the window is not tried"
fi
for sig in TERM INT; do
  for mode in $modes; do
    name="${mode}_$sig"
    cmd=("$work/$mode.sh" "$name")
    [ "$mode" = window ] && cmd=(xvfb-run -a "${cmd[@]}")
    if run_until_signal "$name" "$sig" "${cmd[@]}"; then
      pass "SIG$sig ends a $mode run cleanly"
    else
      fail "SIG$sig ends a $mode run cleanly"
    fi
  done
done

[ $fails -eq 0 ] && echo "all passed" || echo "$fails failed"
exit $((fails > 0))
