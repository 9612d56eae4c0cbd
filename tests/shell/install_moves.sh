#!/usr/bin/env bash
# An installed copy stands on its own: `cmake --install` lays out the game, the
# save tool and every asset (hand-written and generated) under a prefix; the
# prefix is then moved elsewhere and the game played headless from yet another
# folder, by a script and by --frames with --screenshot. Where user namespaces
# allow it, the build folder and the source tree are hidden behind empty
# folders while the installed copy runs, so it cannot have used them; either
# way its log must name only asset folders inside the moved prefix.
# Usage: install_moves.sh BUILD_DIR
set -uo pipefail

build=$(cd "${1:?usage: install_moves.sh BUILD_DIR}" && pwd)
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
cmake=$(sed -n 's/^CMAKE_COMMAND:INTERNAL=//p' "$build/CMakeCache.txt")
fails=0
pass() { echo "PASS $1"; }
fail() { echo "FAIL $1"; fails=$((fails + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$cmake" --install "$build" --prefix "$work/first" >"$work/install.log" 2>&1; then
  echo "FAIL cmake --install: $(tail -5 "$work/install.log")"
  exit 1
fi
for f in bin/jiangxin bin/jiangxin-save share/jiangxin/assets/scenes/WorkshopScene.json \
         share/jiangxin/assets/fonts/jiangxin-sc.ttf share/jiangxin/assets/audio/workshop_bgm.ogg \
         share/jiangxin/assets/audio/click.wav; do
  if [ -s "$work/first/$f" ]; then pass "installed $f"; else fail "the install lacks $f"; fi
done
if [ -e "$work/first/bin/jiangxin-assets.txt" ]; then
  fail "the build tree's asset note was installed"
else
  pass "the build tree's asset note stays in the build tree"
fi

# Move the whole install; play from a folder that is neither of them.
mkdir -p "$work/moved" "$work/elsewhere" "$work/data"
mv "$work/first" "$work/moved/game"
prefix="$work/moved/game"
game="$prefix/bin/jiangxin"
cat > "$work/play.jxs" <<SCRIPT
# Scene, pictures, music and font all come from the installed assets.
scene ShowcaseScene
frames 1
expect log "text font: $prefix/share/jiangxin/assets/fonts/jiangxin-sc.ttf"
expect log "audio: music workshop_bgm"
expect text /Canvas/Button/Label "点击 0 次"
tap /Canvas/Button
expect text /Canvas/Button/Label "点击 1 次"
screenshot played.png
SCRIPT

# Runs the installed game with the build and source folders hidden when the
# system allows it; its stderr goes to $work/NAME.err.
hidden=no
mkdir -p "$work/probe"
if unshare -r -m sh -c 'mount -t tmpfs none "$1"' _ "$work/probe" 2>/dev/null; then hidden=yes; fi
run() {
  local name=$1; shift
  if [ "$hidden" = yes ]; then
    (cd "$work/elsewhere" && SDL_AUDIODRIVER=dummy timeout 120 unshare -r -m sh -c \
      'mount -t tmpfs none "$1" && mount -t tmpfs none "$2" && shift 2 && exec "$@"' \
      _ "$build" "$src" "$game" "$@" >/dev/null 2>"$work/$name.err")
  else
    (cd "$work/elsewhere" && SDL_AUDIODRIVER=dummy timeout 120 "$game" "$@" >/dev/null 2>"$work/$name.err")
  fi
}
if [ "$hidden" = yes ]; then
  pass "the build folder and the source tree are hidden from the installed copy"
else
  echo "NOTE user namespaces are not available: the build folder stays visible; the log check below still holds"
fi

# Every asset folder the game reports must lie inside the moved prefix.
assets_inside() {
  local err=$1 dirs
  dirs=$(sed -n 's/^\[info\] assets: \(.*\) (.*)$/\1/p' "$err")
  [ -n "$dirs" ] || return 1
  while IFS= read -r d; do
    case "$d" in "$prefix"/*) ;; *) return 1 ;; esac
  done <<<"$dirs"
}

if run script --headless --data-dir "$work/data" --seed 1 --script "$work/play.jxs"; then
  pass "the moved install plays a script from another folder"
else
  fail "the moved install failed the script: $(tail -5 "$work/script.err")"
fi
if assets_inside "$work/script.err"; then pass "it reads only the installed assets"; else
  fail "it reports assets outside the install: $(grep 'assets:' "$work/script.err")"; fi
if [ -s "$work/elsewhere/played.png" ]; then pass "the script's screenshot was saved"; else
  fail "no screenshot from the script"; fi

if run frames --headless --data-dir "$work/data" --frames 5 --screenshot "$work/frames.png" &&
   [ -s "$work/frames.png" ]; then
  pass "--frames with --screenshot runs the first scene"
else
  fail "--frames --screenshot: $(tail -5 "$work/frames.err")"
fi
if assets_inside "$work/frames.err"; then pass "the first scene came from the installed assets"; else
  fail "the first scene reports assets outside the install"; fi

# With the assets gone the installed copy says where it looked and how to point it elsewhere.
mv "$prefix/share/jiangxin/assets" "$work/assets-away"
run missing --headless --data-dir "$work/data" --frames 1
rc=$?
if [ "$rc" -ne 0 ] && grep -q "pass --assets DIR" "$work/missing.err"; then
  pass "without its assets it names the flag to use"
else
  fail "without its assets: exit $rc, $(tail -3 "$work/missing.err")"
fi
if run override --headless --data-dir "$work/data" --frames 1 --assets "$work/assets-away"; then
  pass "--assets points it at a moved asset folder"
else
  fail "--assets: $(tail -3 "$work/override.err")"
fi

[ "$fails" -eq 0 ] || { echo "$fails failed"; exit 1; }
echo "all passed"
