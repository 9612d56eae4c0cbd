#!/usr/bin/env bash
# Plays a script headless under valgrind memcheck and fails on any error or any
# leak of our own (definite or indirect); what the graphics driver and the system
# libraries do is suppressed by tests/valgrind.supp, one documented entry each.
# Usage: scripts/memcheck.sh [SCRIPT] [BUILD_DIR|GAME_BINARY]   (default: the
# whole-game playthrough and build/). Draws with SDL's software renderer unless
# SDL_RENDER_DRIVER says otherwise: under valgrind Mesa's GL emulation costs
# hours more and is not our code.
set -euo pipefail
cd "$(dirname "$0")/.."
script=${1:-tests/scripts/playthrough.jxs}
build=${2:-build}
command -v valgrind >/dev/null || { echo "valgrind is not installed (apt-get install valgrind)"; exit 77; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_AUDIODRIVER=dummy
export SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-software}
game="$build/app/jiangxin"
[ -f "$build" ] && game=$build
exec valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
  --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
  --suppressions=tests/valgrind.supp --num-callers=40 \
  "$game" --headless --data-dir "$data" --seed 1 --script "$script" --screenshot-dir "$data"
