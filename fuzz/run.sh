#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UBSan) into
# build-fuzz/ and runs them, seeded from the project's own files
# (fuzz/seeds.py). Corpora grow under build-fuzz/corpus/TARGET, crashes land
# in build-fuzz/artifacts/TARGET/; nothing is written in the source tree.
#
#   fuzz/run.sh TARGET [SECONDS] [libFuzzer flags...]   one target (default 60 s)
#   fuzz/run.sh all [SECONDS]                           every target (default 40 s each), two at
#                                                       a time (JX_FUZZ_JOBS); fails if any crashes,
#                                                       hangs, leaks or runs out of memory
# Targets: nrbf json scene prefs script items svg.
set -euo pipefail

targets=(nrbf json scene prefs script items svg)
what=${1:?usage: fuzz/run.sh TARGET|all [SECONDS] [libFuzzer flags...]}
shift
repo=$(cd "$(dirname "$0")/.." && pwd)
out="$repo/build-fuzz"
cd "$repo"

mkdir -p "$out"
if ! { cmake --preset fuzz > "$out/configure.log" 2>&1 &&
       cmake --build "$out" --target jx_fuzzers -j "$(nproc)" > "$out/build.log" 2>&1; }; then
  echo "run.sh: the fuzz targets did not build; see $out/configure.log and $out/build.log" >&2
  tail -n 20 "$out/build.log" >&2 || true
  exit 2
fi
python3 "$repo/fuzz/seeds.py" "$repo" "$out"

# One target for SECONDS; libFuzzer's exit status (non-zero on any finding).
run_one() {
  local name=$1 seconds=$2
  shift 2
  local corpus="$out/corpus/$name" artifacts="$out/artifacts/$name" dict=()
  mkdir -p "$corpus" "$artifacts"
  [ -f "$out/dict/$name.dict" ] && dict=(-dict="$out/dict/$name.dict")
  "$out/fuzz/${name}_fuzz" "$corpus" "$out/seeds/$name" "${dict[@]}" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/" -print_final_stats=1 "$@"
}

if [ "$what" != all ]; then
  [[ " ${targets[*]} " == *" $what "* ]] || { echo "run.sh: no fuzz target $what (${targets[*]})" >&2; exit 2; }
  run_one "$what" "${1:-60}" "${@:2}"
  exit
fi

seconds=${1:-40}
jobs=${JX_FUZZ_JOBS:-2}
# Each target's verdict goes to a file of its own; the targets run `jobs` at a time.
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  ( if run_one "$name" "$seconds" > "$out/$name.log" 2>&1; then echo ok; else echo failed; fi ) > "$out/$name.verdict" &
done
wait
failed=()
for name in "${targets[@]}"; do
  log="$out/$name.log"
  if [ "$(cat "$out/$name.verdict")" = ok ]; then
    echo "fuzz $name: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no finding"
  else
    echo "fuzz $name: FAILED (see $log)"
    grep -E '^==[0-9]+==ERROR|^SUMMARY|deadly signal|^fuzz: |Test unit written' "$log" | head -n 5 || true
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}; the inputs are in $out/artifacts/" >&2
  exit 1
fi
