#!/usr/bin/env bash
# The title screen across real launches of the binary: a run asked for the
# title (--title), or a window without a script, shows it and holds the story
# back; one not asked (a headless run) never shows it; --no-title skips it. The text speed and a volume chosen
# in the title's settings in one run are there in the next run over the same
# data folder, read back from the file.
# Usage: title_relaunch.sh BUILD_DIR
set -uo pipefail

# shellcheck source=common.bash
source "$(dirname "$0")/common.bash"

data="$work/data"
mkdir -p "$data"
run() { SDL_AUDIODRIVER=dummy timeout 120 "$game" --headless --data-dir "$data" --seed 1 "$@" 2>&1; }

# A headless run of the first scene, with and without --title.
out=$(run --frames 5)
if [[ "$out" != *"title screen"* ]]; then pass "a headless run shows no title"; else fail "a headless run showed the title: $out"; fi
rm -rf "$data" && mkdir -p "$data"
out=$(run --title --frames 5)
if [[ "$out" == *"title screen: waiting for 继续, 新游戏 or 设置"* ]]; then pass "--title shows it headless"; else fail "--title showed no title: $out"; fi
if [ ! -e "$data/prefs.json" ] || ! grep -q gameStageInt "$data/prefs.json"; then
  pass "the title held the new game back: no stage stored"
else
  fail "a stage was stored behind the title: $(cat "$data/prefs.json")"
fi
out=$(run --no-title --frames 5)
if [[ "$out" != *"title screen"* ]]; then pass "--no-title skips it"; else fail "--no-title showed the title: $out"; fi
rm -rf "$data" && mkdir -p "$data"
# A player's launch: a window and no script shows it (when a display server can be had).
if command -v xvfb-run >/dev/null; then
  out=$(SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a "$game" --data-dir "$data" --frames 30 2>&1)
  if [[ "$out" == *"title screen: waiting"* ]]; then pass "a window shows the title"; else fail "a window showed no title: $out"; fi
  rm -rf "$data" && mkdir -p "$data"
fi

# First run, asked for the title: its settings, 即时 and the music one step down.
cat > "$work/choose.jxs" <<'JXS'
scene WorkshopScene
press Space
wait until active /LoadingScreen/Cover false 2
seconds 0.6
tap /Canvas/Title/Panel/Buttons/SettingsBtn
seconds 0.6
tap /Canvas/SettingsPanel/TextSpeed/Instant
tap /Canvas/SettingsPanel/MusicDown
expect pref int textSpeed 3
expect text /Canvas/SettingsPanel/MusicValue "50"
JXS
out=$(run --title --script "$work/choose.jxs")
if [ $? -eq 0 ]; then pass "the first run chose 即时 and music 50"; else fail "the first run failed: $out"; fi

# Second run, a new process over the same folder: the title's settings show them.
cat > "$work/check.jxs" <<'JXS'
expect pref int textSpeed 3
expect pref float bgmValue 0.5
scene WorkshopScene
press Space
wait until active /LoadingScreen/Cover false 2
seconds 0.6
expect active /Canvas/Title/Panel true
tap /Canvas/Title/Panel/Buttons/SettingsBtn
expect color /Canvas/SettingsPanel/TextSpeed/Instant 0.98 0.76 0.42 1
expect color /Canvas/SettingsPanel/TextSpeed/Normal 1 1 1 1
expect text /Canvas/SettingsPanel/MusicValue "50"
JXS
out=$(run --title --script "$work/check.jxs")
if [ $? -eq 0 ]; then pass "the next launch reads 即时 and music 50 back"; else fail "the next launch: $out"; fi

[ "$fails" -eq 0 ] || { echo "FAIL title_relaunch: $fails check(s) failed"; exit 1; }
echo "PASS title_relaunch"
