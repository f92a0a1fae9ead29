#!/usr/bin/env bash
# scripts/package.sh TREE OUTPUT: packs the program built in TREE (the targets rarezaru and
# rarezaru_package_files) into a Debian package in OUTPUT with CPack, and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$1 output=$2
rm -rf "$output"
mkdir -p "$output"
cpack --config "$tree/CPackConfig.cmake" -B "$output" >"$output/cpack.log" 2>&1 || { cat "$output/cpack.log" >&2; exit 1; }
rm -rf "$output/_CPack_Packages"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\([^"]*\)")$/\1/p' "$tree/CPackConfig.cmake")
package="$output/rarezaru_${version}_$(dpkg --print-architecture).deb"
[ -f "$package" ] || { echo "package.sh: cpack made no $package (see $output/cpack.log)" >&2; exit 1; }
realpath "$package"
