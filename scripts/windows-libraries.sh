#!/usr/bin/env bash
# Builds, once, the libraries the Windows host needs that Debian ships only for Linux, from Debian's
# own source packages with the mingw-w64 cross compiler. Each goes into a prefix of its own under
# ${RAREZARU_CACHE:-~/.cache/rarezaru}/mingw-w64/, named by the package and its Debian version, so
# a later run (or another checkout) finds it there and builds nothing; a new Debian version is a
# new folder. Prints the prefixes, separated by ';', on its last line (the toolchain file's
# RAREZARU_WINDOWS_PREFIXES). Needs the packages of windows_packages in scripts/deps.sh. Given
# package names, builds only those (the others' prefixes are still printed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
cache=${RAREZARU_CACHE:-$HOME/.cache/rarezaru}/mingw-w64
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p "$cache"
# Two checkouts building at once would each remove and rebuild the other's half-made prefix: one
# build at a time, the others waiting for it and then finding its prefixes complete.
exec 9>"$cache/.lock"
flock 9

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Source packages need a deb-src entry: a copy of the system's main entry (the security suite's
# sources are not served by every mirror, so only the main suite is copied).
deb_src_list=/etc/apt/sources.list.d/rarezaru-deb-src.sources
ensure_deb_src() {
  if apt-cache showsrc --only-source openssl 2>/dev/null | grep '^Version:' >/dev/null; then return 0; fi
  local uri
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources | grep -v security | head -n 1)
  else
    uri=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) .*/\2/p' /etc/apt/sources.list | grep -v security | head -n 1)
  fi
  echo "==> adding Debian's source packages ($uri bookworm) to apt" >&2
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "${uri:-http://deb.debian.org/debian}" | as_root tee "$deb_src_list" >/dev/null
  as_root apt-get -o DPkg::Lock::Timeout=600 update -qq >&2
}

# The newest version of a source package that apt offers.
source_version() {
  apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -V | tail -n 1
}

# unpack PACKAGE VERSION DIR: the source package, with Debian's patches applied, in DIR.
unpack() {
  local package=$1 version=$2 dir=$3
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && apt-get source -qq --only-source "$package=$version" >/dev/null 2>&1 ||
    { echo "apt-get source $package=$version failed" >&2; exit 1; })
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

only=" $* "
wanted() { [ "$only" = "  " ] || [[ "$only" == *" $1 "* ]]; }

# build PACKAGE RECIPE [VERSION]: runs RECIPE SOURCE PREFIX unless the package's prefix is already
# complete. The source is Debian's source package of that name, at the newest version apt offers;
# with a VERSION, the installed package's sources in /usr/src/PACKAGE instead.
prefixes=()
build() {
  local package=$1 recipe=$2 version=${3:-} prefix
  if [ -z "$version" ]; then
    ensure_deb_src
    version=$(source_version "$package")
    [ -n "$version" ] || { echo "no source package $package" >&2; exit 1; }
  fi
  prefix=$cache/$package-$version
  prefixes+=("$prefix")
  if [ -f "$prefix/.complete" ] || ! wanted "$package"; then return 0; fi
  echo "==> building $package $version for Windows into $prefix" >&2
  local work=$cache/.work/$package started=$SECONDS source
  if [ -n "${3:-}" ]; then
    rm -rf "$work" && mkdir -p "$work" && cp -r "/usr/src/$package" "$work/" && source=$work/$package
  else
    source=$(unpack "$package" "$version" "$work")
  fi
  rm -rf "$prefix"
  # A subshell of its own, outside any condition, so that the recipe stops at its first failure.
  local status=0
  set +e
  (set -e; "$recipe" "$source" "$prefix") >"$cache/$package-$version.log" 2>&1
  status=$?
  set -e
  [ "$status" -eq 0 ] || { echo "building $package failed; see $cache/$package-$version.log" >&2; exit 1; }
  rm -rf "$work"
  echo "$((SECONDS - started)) s, $(du -sh "$prefix" | cut -f1)" >"$prefix/.complete"
  echo "    done in $(cat "$prefix/.complete")" >&2
}

cmake_cross() {
  local source=$1 prefix=$2; shift 2
  cmake -S "$source" -B "$source/build-windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DRAREZARU_WINDOWS_PREFIXES="$(IFS=';'; echo "${prefixes[*]}")" "$@"
  cmake --build "$source/build-windows" --parallel "$jobs"
  cmake --install "$source/build-windows"
}

# TLS and Ed25519 for the host, TLS for the tests' loopback servers: the libraries only, without
# the algorithms and protocols neither uses (they are two thirds of the build's time).
openssl_recipe() {
  cd "$1"
  ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- --prefix="$2" --libdir=lib \
    no-shared no-tests no-engine no-legacy no-module no-dso no-comp no-dtls no-sctp no-srtp no-ssl3 \
    no-srp no-psk no-ts no-cms no-ct no-cmp no-ocsp no-rfc3779 no-nextprotoneg no-ui-console \
    no-idea no-seed no-rc2 no-rc4 no-rc5 no-md2 no-mdc2 no-whirlpool no-camellia no-aria no-sm2 no-sm3 \
    no-sm4 no-bf no-cast no-gost no-ocb no-siphash no-ec2m no-multiblock no-scrypt
  make -j"$jobs" build_libs
  make install_dev
}

# The HTTPS client, HTTP(S) only, on the OpenSSL above.
curl_recipe() {
  cmake_cross "$1" "$2" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON -DENABLE_MANUAL=OFF \
    -DCURL_USE_OPENSSL=ON -DCURL_USE_SCHANNEL=OFF -DOPENSSL_USE_STATIC_LIBS=ON -DCURL_USE_LIBSSH2=OFF \
    -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_DISABLE_LDAP=ON \
    -DCURL_USE_LIBPSL=OFF -DENABLE_UNIX_SOCKETS=OFF
}

# The decoder of the embedded interface bundle (the encoder runs on the build machine only).
# Compiled directly: brotli's own CMake file fails on the CMake of Debian 12.
brotli_recipe() {
  mkdir -p "$2/lib/pkgconfig" "$1/objects"
  cp -r "$1/c/include" "$2/include"
  local file
  for file in "$1"/c/common/*.c "$1"/c/dec/*.c; do
    x86_64-w64-mingw32-gcc -O2 -I"$1/c/include" -c "$file" -o "$1/objects/$(basename "$(dirname "$file")")-$(basename "$file" .c).o"
  done
  x86_64-w64-mingw32-ar rcs "$2/lib/libbrotlidec.a" "$1"/objects/*.o
  printf 'prefix=%s\nName: libbrotlidec\nDescription: Brotli decoder library\nVersion: %s\nCflags: -I${prefix}/include\nLibs: -L${prefix}/lib -lbrotlidec\n' \
    "$2" "${2##*/brotli-}" >"$2/lib/pkgconfig/libbrotlidec.pc"
}

# Header-only: JSON, and the tests' loopback HTTPS servers (the single header, not Debian's split
# library build).
nlohmann_recipe() {
  cmake_cross "$1" "$2" -DJSON_BuildTests=OFF -DJSON_Install=ON
}
httplib_recipe() {
  mkdir -p "$2/include" "$2/lib/pkgconfig"
  cp "$1/httplib.h" "$2/include/"
  printf 'prefix=%s\nName: cpp-httplib\nDescription: header-only HTTP(S) server and client\nVersion: %s\nCflags: -I${prefix}/include -DCPPHTTPLIB_OPENSSL_SUPPORT\nLibs: -lws2_32 -lcrypt32\n' \
    "$2" "$(sed -n 's/^#define CPPHTTPLIB_VERSION "\(.*\)"/\1/p' "$1/httplib.h")" >"$2/lib/pkgconfig/cpp-httplib.pc"
}

# GoogleTest and gMock.
googletest_recipe() {
  cmake_cross "$1" "$2"
}

build openssl openssl_recipe
build curl curl_recipe
build brotli brotli_recipe
build nlohmann-json3 nlohmann_recipe
build cpp-httplib httplib_recipe
build googletest googletest_recipe "$(dpkg-query -W -f='${Version}' googletest)"
(IFS=';'; echo "${prefixes[*]}")
