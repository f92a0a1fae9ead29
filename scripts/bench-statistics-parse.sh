#!/usr/bin/env bash
# Prints the statistics file's parse time against the library's plain parse of the same text, in a
# release build of its own (build/bench). Figures only; nothing is asserted.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAREZARU_SHELL=OFF -DRAREZARU_UI=OFF >/dev/null
cmake --build build/bench --parallel "${RAREZARU_BUILD_JOBS:-2}" --target statistics_parse_bench
build/bench/host/tests/commands/statistics_parse_bench
