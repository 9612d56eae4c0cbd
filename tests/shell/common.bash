# The start every shell test shares, sourced after `set -uo pipefail`: the
# build folder from the first argument, the game binary in it, PASS/FAIL lines
# with a count of failures, and a scratch folder removed when the test exits.
build=${1:?usage: $(basename "$0") BUILD_DIR}
game="$build/app/jiangxin"
fails=0
pass() { echo "PASS $1"; }
fail() { echo "FAIL $1"; fails=$((fails + 1)); }
[ -x "$game" ] || { echo "FAIL $game is not built"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
