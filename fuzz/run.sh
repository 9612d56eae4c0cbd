#!/usr/bin/env bash
# Builds the inventory-file fuzzer and runs it for SECONDS (default 60), seeded
# with the serializer's sample files. The corpus grows under build-fuzz/, never
# in the source tree; crashes land in build-fuzz/nrbf-artifacts/.
# Usage: fuzz/run.sh [SECONDS] [extra libFuzzer flags...]
set -euo pipefail

seconds=${1:-60}
shift || true
repo=$(cd "$(dirname "$0")/.." && pwd)
vectors="$repo/tests/data/nrbf"
out="$repo/build-fuzz"
fuzzer=""
mkdir -p "$out"
cd "$repo"

# The preset builds only the fuzz target; when the rest of the tree does not
# configure, build the fuzzer straight from its sources.
if cmake --preset fuzz > "$out/configure.log" 2>&1 &&
   cmake --build "$out" --target nrbf_fuzz -j "$(nproc)" > "$out/build.log" 2>&1; then
  fuzzer="$out/fuzz/nrbf_fuzz"
else
  echo "run.sh: the fuzz preset did not build (see $out/configure.log, $out/build.log); building directly" >&2
  mkdir -p "$out/direct"
  clang++ -std=c++20 -O1 -g -I"$repo" -Wall -Wextra -Wpedantic -Werror \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
    "$repo/fuzz/nrbf_fuzz.cpp" "$repo"/engine/nrbf/*.cpp -o "$out/direct/nrbf_fuzz"
  fuzzer="$out/direct/nrbf_fuzz"
fi

corpus="$out/nrbf-corpus"
artifacts="$out/nrbf-artifacts"
mkdir -p "$corpus" "$artifacts"
cp -n "$vectors"/*.dat "$corpus"/ 2>/dev/null || true

exec "$fuzzer" "$corpus" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$@"
