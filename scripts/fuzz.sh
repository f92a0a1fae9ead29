#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, in build/fuzz) and runs them over their seed corpus.
#
#   scripts/fuzz.sh --runs N [target...]     each target for N inputs (./test runs this, briefly)
#   scripts/fuzz.sh [--seconds S] [target...] each target for S seconds (0, the default: until stopped)
#
# Targets: lockfile bridge_request json_reply statistics_file update_manifest update_signature
# (all when none is named).
# New inputs that reach new code go to build/fuzz/corpus/<target>; the seeds in host/fuzz/corpus
# are never changed. A crash stops the target, leaves its input in build/fuzz/crashes and ends the
# script with a failure: copy that input into the target's unit tests as a regression case.
set -uo pipefail
cd "$(dirname "$0")/.."

all_targets=(lockfile bridge_request json_reply statistics_file update_manifest update_signature)
runs=""
seconds=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ "${#targets[@]}" -eq 0 ] && targets=("${all_targets[@]}")

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAREZARU_FUZZ=ON \
  -DRAREZARU_TESTS=OFF -DRAREZARU_SHELL=OFF -DRAREZARU_UI=OFF >/dev/null || exit 1
cmake --build "$build" --parallel "${RAREZARU_BUILD_JOBS:-2}" --target "${targets[@]/#/fuzz_}" || exit 1

failed=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  crashes="$build/crashes"
  mkdir -p "$corpus" "$crashes"
  limits=(-max_total_time="$seconds")
  [ -n "$runs" ] && limits=(-runs="$runs")
  echo "==> fuzz_$target ${limits[*]}"
  # Inputs up to 64 KiB: enough for deep nesting, long keys and many members.
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$build/host/fuzz/fuzz_$target" "${limits[@]}" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$crashes/$target-" "$corpus" "host/fuzz/corpus/$target" \
      > "$build/fuzz_$target.log" 2>&1; then
    tail -n 40 "$build/fuzz_$target.log"
    echo "fuzz_$target failed; its input is in $crashes"
    failed=1
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz_$target.log" | tr '\n' ' '
    echo
  fi
done
exit "$failed"
