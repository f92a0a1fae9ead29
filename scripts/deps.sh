# Sourced by ./run, ./test and ./stats: installs what a fresh Debian 12 with only git lacks.
# Debian packages come from apt (through sudo when not root); npm packages from the lock file.
# Every header, library and program the build and the scripts use comes from a listed package or
# one it depends on; libgtest-dev, for one, does not bring gMock, so libgmock-dev is listed too.

build_packages=(build-essential cmake pkg-config ninja-build libgtk-3-dev libglib2.0-dev libwebkit2gtk-4.1-dev
  libcurl4-openssl-dev nlohmann-json3-dev libbrotli-dev libssl-dev libgtest-dev libgmock-dev libcpp-httplib-dev
  ca-certificates curl openssl librsvg2-bin webp
  # The web process's sandbox: WebKitGTK runs it under bubblewrap, its D-Bus through the proxy.
  bubblewrap xdg-dbus-proxy)
display_packages=(xvfb xauth x11-utils xdotool openbox imagemagick)
# The Debian package: CPack reads the program's libraries with file and dpkg-shlibdeps.
package_packages=(dpkg-dev file)
# clang and its runtime (libFuzzer, sanitizers) build the fuzz targets; lintian,
# desktop-file-validate and appstreamcli check the package.
test_packages=(webkit2gtk-driver chromium clang libclang-rt-dev lintian desktop-file-utils appstream)
# The statistics producer (./stats, and its suites in ./test): JSON, gzip, OpenMPI, and Python for the
# benchmark's reference script; the collector's HTTPS client (libcurl, the system's trust store), and
# for its tests a loopback HTTPS server with a root made by OpenSSL. Node.js comes as for the others
# (the facts file is exported by it).
stats_packages=(build-essential cmake pkg-config ninja-build libsimdjson-dev zlib1g-dev libopenmpi-dev openmpi-bin
  libgtest-dev python3 libcurl4-openssl-dev ca-certificates libcpp-httplib-dev libssl-dev)
# The Windows build (./run --windows, and its suite in ./test): mingw-w64's cross compiler with
# posix threads, Wine to run its tests, and what scripts/windows-libraries.sh needs to build
# Debian's source packages for Windows (dpkg-dev unpacks them, OpenSSL's build is make and perl;
# GoogleTest is built from the sources the googletest package installs). The build machine's own
# compiler and brotli build the asset packer; rsvg-convert and icoutils make the icon, ImageMagick
# the installer's picture, NSIS the installer, Node.js the interface bundle. The Windows headers the
# host includes (windows.h, wrl/client.h for the web view's COM pointers) are mingw-w64's, named here
# though the compiler brings them.
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev mingw-w64-tools wine64 cmake ninja-build pkg-config dpkg-dev make perl
  googletest nodejs build-essential libbrotli-dev librsvg2-bin icoutils imagemagick nsis)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing_debian_packages() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      printf '%s\n' "$package"
    fi
  done
}

ensure_debian_packages() {
  local missing
  mapfile -t missing < <(missing_debian_packages "$@")
  # Node.js and npm come from Debian only when the machine has none of its own.
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  [ "${#missing[@]}" -eq 0 ] && return 0
  echo "==> installing Debian packages: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# npm ci only when the lock file changed since the last install, so repeated runs stay fast.
ensure_node_modules() {
  local stamp=node_modules/.rarezaru-lock-stamp
  if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp"; then return 0; fi
  echo "==> installing npm packages (npm ci)"
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
}
