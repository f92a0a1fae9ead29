#!/usr/bin/env bash
# Builds Rarezaru for 64-bit Windows: build-windows.sh [FOLDER [CMAKE_OPTION]...], into
# build/windows by default, a debug build with the tests unless the options say otherwise:
# rarezaru.exe, its installer Rarezaru-VERSION-setup.exe, the host's test programs and the Wine
# checks of the program and the installer, with the libraries scripts/windows-libraries.sh built
# once from Debian's sources. The asset packer runs at build time, so it is built first for this
# machine, in FOLDER-tools. RAREZARU_WEBVIEW2_LOADER_DIR, when set, names a folder holding
# WebView2Loader.dll to put beside the program and into the installer. Run the tests under Wine
# with: ctest --test-dir build/windows. The shell and the page are asked for by name, so a tree
# configured before the program could be built makes it too.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
build_dir=${1:-build/windows}
shift || true
ensure_debian_packages "${windows_packages[@]}"
ensure_node_modules
jobs=$(nproc 2>/dev/null || echo 2)

tools_dir=$build_dir-tools
cmake -S cmake/build-tools -B "$tools_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tools_dir" --target rarezaru-pack-assets --parallel "$jobs"

prefixes=$(scripts/windows-libraries.sh | tail -n 1)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DRAREZARU_WINDOWS_PREFIXES="$prefixes" -DCMAKE_BUILD_TYPE=Debug -DRAREZARU_SHELL=ON -DRAREZARU_UI=ON \
  -DRAREZARU_ASSET_PACKER="$(realpath "$tools_dir")/tools/rarezaru-pack-assets" \
  -DRAREZARU_WEBVIEW2_LOADER_DIR="${RAREZARU_WEBVIEW2_LOADER_DIR:-}" "$@" >/dev/null
cmake --build "$build_dir" --parallel "$jobs"
