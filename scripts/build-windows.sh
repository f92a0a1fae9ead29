#!/usr/bin/env bash
# Builds the host's libraries and their test programs for 64-bit Windows into build/windows (or the
# folder given), with the libraries scripts/windows-libraries.sh built once from Debian's sources.
# No window and no program yet: those need the Windows shell backend. Run the tests under Wine
# with: ctest --test-dir build/windows
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
build_dir=${1:-build/windows}
ensure_debian_packages "${windows_packages[@]}"
prefixes=$(scripts/windows-libraries.sh | tail -n 1)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DRAREZARU_WINDOWS_PREFIXES="$prefixes" -DCMAKE_BUILD_TYPE=Debug -DRAREZARU_SHELL=OFF -DRAREZARU_UI=OFF >/dev/null
cmake --build "$build_dir" --parallel "$(nproc 2>/dev/null || echo 2)"
