#!/usr/bin/env bash
# Values the game must refuse, each with a clear message, the usage and a
# non-zero exit, never run silently: command-line options, and script lines
# played in the real binary. Each case is one row: what is given, and a piece
# of the message that must be on stderr. Two good runs first, so a failure
# below is the value, not the setup.
# Usage: bad_values.sh BUILD_DIR
set -uo pipefail

# shellcheck source=common.bash
source "$(dirname "$0")/common.bash"

# Runs the game with the given arguments in a fresh data folder; sets rc and err.
game_run() {
  local data
  data=$(mktemp -d -p "$work")
  err=$(SDL_AUDIODRIVER=dummy timeout 60 "$game" --headless --data-dir "$data" "$@" 2>&1 >/dev/null)
  rc=$?
}

# A refused value: exit code neither 0, nor the timeout's 124, nor a signal's; the message on stderr.
expect_refused() {
  local what=$1 want=$2
  if [ "$rc" -eq 0 ] || [ "$rc" -eq 124 ] || [ "$rc" -ge 128 ]; then
    fail "$what: exit $rc, stderr: $err"
  elif [[ "$err" != *"$want"* ]]; then
    fail "$what: stderr lacks \"$want\": $err"
  else
    pass "$what (exit $rc)"
  fi
}

game_run --seed 18446744073709551615 --frames 2
if [ "$rc" -eq 0 ]; then pass "the largest seed and two frames run"; else fail "a good run exited $rc: $err"; fi
game_run --seed 1 --frames 2 --window-size 1440x1080
if [ "$rc" -eq 0 ]; then pass "a 4:3 output runs"; else fail "a 4:3 run exited $rc: $err"; fi
printf 'frames 1\nexpect pref missing jxNeverSet\n' > "$work/good.jxs"
game_run --seed 1 --script "$work/good.jxs"
if [ "$rc" -eq 0 ]; then pass "a good script passes"; else fail "a good script exited $rc: $err"; fi

# --- The command line: OPTION VALUE | piece of the message ---
while IFS='|' read -r args want; do
  [ -z "$args" ] && continue
  eval "set -- $args"
  game_run "$@"
  expect_refused "command line $args" "$want"
  [[ "$err" == *"usage: jiangxin"* ]] || fail "command line $args: no usage on stderr"
done <<'CASES'
--frames abc|--frames: expected a whole number from 0 to 5184000, not "abc"
--frames 99999999999|--frames: expected a whole number
--frames 5184001|--frames: expected a whole number
--frames -1|--frames: expected a whole number
--frames ''|--frames: expected a whole number
--frames 12x|--frames: expected a whole number
--frames|--frames needs a value
--seed ''|--seed: expected a whole number from 0 to 18446744073709551615, not ""
--seed -1|--seed: expected a whole number
--seed 123456789012345678901234567890|--seed: expected a whole number
--seed 18446744073709551616|--seed: expected a whole number
--seed ' 7'|--seed: expected a whole number
--seed +7|--seed: expected a whole number
--colour blue|unknown option --colour
--window-size 1440|--window-size: expected WIDTHxHEIGHT, each a whole number from 240 to 7680, not "1440"
--window-size 1440x|--window-size: expected WIDTHxHEIGHT
--window-size x1080|--window-size: expected WIDTHxHEIGHT
--window-size 100x1080|--window-size: expected WIDTHxHEIGHT
--window-size 1440x99999|--window-size: expected WIDTHxHEIGHT
--window-size -1440x1080|--window-size: expected WIDTHxHEIGHT
--window-size 1440X1080|--window-size: expected WIDTHxHEIGHT
--window-size|--window-size needs a value
CASES

# --- Script lines, each played after the workshop loads: LINE | piece of the message ---
n=0
while IFS='|' read -r line want; do
  [ -z "$line" ] && continue
  n=$((n + 1))
  printf 'scene WorkshopScene\n%s\nset pref int jxAfter 1\n' "$line" > "$work/case$n.jxs"
  game_run --seed 1 --script "$work/case$n.jxs"
  expect_refused "script line: $line" "$want"
  [[ "$err" == *"FAILED case$n.jxs:2: "* ]] || fail "script line: $line: the failure does not name case$n.jxs:2"
done <<'CASES'
seconds 1e9|seconds: S must be a number from 0 to 3600, not "1e9"; usage: seconds S
seconds inf|usage: seconds S
seconds nan|usage: seconds S
wait until active /Canvas true 1e12|usage: wait until active PATH MAXSECONDS
call /Inventory AddItem abc|call /Inventory AddItem: the operation takes a whole number
call /Inventory AddItem 99999999999|the operation takes a whole number from -2147483648 to 2147483647
call /Inventory AddItem|and none was given; usage: call PATH OPERATION [ARG]
tapat nan nan|tapat: X must be a number from -10000 to 10000, not "nan"; usage: tapat X Y
hold Right -5|usage: hold KEY SECONDS
frames 99999999999|usage: frames N
CASES

# A folder is not a script.
mkdir -p "$work/folder"
game_run --seed 1 --script "$work/folder"
expect_refused "--script given a folder" "is a folder, not a script"
[[ "$err" != *"checks passed"* ]] || fail "--script given a folder still says checks passed"

[ "$fails" -eq 0 ] || { echo "FAIL bad_values: $fails check(s) failed"; exit 1; }
echo "PASS bad_values"
