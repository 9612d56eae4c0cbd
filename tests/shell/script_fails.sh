#!/usr/bin/env bash
# A script whose check is false must make the real game binary exit non-zero and
# name the script's file and line, with what was expected and found, on stderr;
# a script that passes must exit 0 (so a failure above is the check, not the setup).
# Usage: script_fails.sh BUILD_DIR
set -uo pipefail

# shellcheck source=common.bash
source "$(dirname "$0")/common.bash"

# Runs the game on script $1 in a fresh data folder; sets rc and err.
play() {
  local data="$work/data-$(basename "$1" .jxs)"
  mkdir -p "$data"
  err=$(SDL_AUDIODRIVER=dummy timeout 120 "$game" --headless --data-dir "$data" --seed 1 --script "$1" 2>&1 >/dev/null)
  rc=$?
}

cat > "$work/passes.jxs" <<'SCRIPT'
# Needs no scene: the data folder is fresh.
frames 2
expect pref missing jxNeverSet
SCRIPT
play "$work/passes.jxs"
if [ "$rc" -eq 0 ]; then pass "a passing script exits 0"; else fail "a passing script exited $rc: $err"; fi

cat > "$work/false_check.jxs" <<'SCRIPT'
# The check on line 4 is false.
frames 2
set pref int jxCount 2
expect pref int jxCount 3
set pref int jxAfter 1
SCRIPT
play "$work/false_check.jxs"
if [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ]; then pass "a false check exits non-zero ($rc)"; else fail "a false check exited $rc"; fi
case "$err" in
  *"false_check.jxs:4:"*) pass "stderr names the file and line" ;;
  *) fail "stderr does not name false_check.jxs:4: $err" ;;
esac
case "$err" in
  *"expected 3, found 2"*) pass "stderr says what was expected and found" ;;
  *) fail "stderr lacks expected/found: $err" ;;
esac

printf 'frames 1\njump over the moon\n' > "$work/unknown.jxs"
play "$work/unknown.jxs"
if [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] && [[ "$err" == *"unknown.jxs:2:"*"unknown command"* ]]; then
  pass "an unknown command fails at its line"
else
  fail "an unknown command: exit $rc, stderr: $err"
fi

play "$work/no_such_script.jxs"
if [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ]; then pass "a missing script file fails"; else fail "a missing script file exited $rc"; fi

[ "$fails" -eq 0 ] || { echo "FAIL script_fails: $fails check(s) failed"; exit 1; }
echo "PASS script_fails"
