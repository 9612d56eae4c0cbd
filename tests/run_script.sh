#!/usr/bin/env bash
# Plays one script headless in a fresh data folder: run_script.sh GAME SCRIPT [extra args]
set -eu
game=$1; script=$2; shift 2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
exec "$game" --headless --data-dir "$dir" --seed 1 --script "$script" "$@"
