#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy (and tests/.clang-tidy) over
# every source file of ours in the build's compile_commands.json, several files
# at once, and fails when any file has a finding.
#   scripts/clang-tidy.sh [BUILD_DIR] [FILE_REGEX]
# BUILD_DIR defaults to build/ (configure it first: cmake --preset release);
# FILE_REGEX narrows the run, e.g. 'engine/routine/'. JX_TIDY_JOBS sets how
# many run at once (default 8).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
filter=${2:-}
jobs=${JX_TIDY_JOBS:-8}
tidy=${CLANG_TIDY:-clang-tidy}

if [[ ! -f $build/compile_commands.json ]]; then
    echo "clang-tidy.sh: no $build/compile_commands.json; configure first (cmake --preset release)" >&2
    exit 2
fi
command -v "$tidy" >/dev/null || { echo "clang-tidy.sh: $tidy not found" >&2; exit 2; }

# Our own translation units only: not fetched dependencies nor generated files.
mapfile -t files < <(python3 - "$build/compile_commands.json" "$root" "$filter" <<'PY'
import json, re, sys
db, root, pattern = sys.argv[1], sys.argv[2].rstrip('/') + '/', sys.argv[3]
ours = re.compile(re.escape(root) + r'(engine|game|app|tools|tests|bench|fuzz)/')
seen = set()
for entry in json.load(open(db)):
    f = entry['file']
    if ours.match(f) and re.search(pattern, f) and f not in seen:
        seen.add(f)
        print(f)
PY
)
if [[ ${#files[@]} -eq 0 ]]; then
    echo "clang-tidy.sh: no source files matched" >&2
    exit 2
fi

# Each file's findings go to its own log, printed whole, so parallel runs do
# not interleave. The build uses g++; clang does not know some of its warning
# options, which is not a finding.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
export tidy build logs
set +e
printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 1 sh -c '
    log="$logs/$(printf "%s" "$1" | tr "/" "_").log"
    if ! "$tidy" -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option "$1" >"$log" 2>&1; then
        cat "$log"
        touch "$log.failed"
        exit 1
    fi' tidy-one
status=$?
set -e
if [[ $status -ne 0 ]]; then
    echo "clang-tidy.sh: findings in $(find "$logs" -name "*.failed" | wc -l) of ${#files[@]} files" >&2
    exit 1
fi
echo "clang-tidy.sh: ${#files[@]} files, no findings"
