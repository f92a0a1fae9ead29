#!/usr/bin/env bash
# scripts/check-package.sh PACKAGE: checks a built Debian package of Rarezaru. Its files must be
# exactly the expected ones, its dependencies must name the libraries and the sandbox programs,
# lintian must report no error and no missing hardening, the manual page must say what the package
# ships, and the desktop entry and the AppStream metadata must validate.
set -euo pipefail
package=$(realpath "$1")
cd "$(dirname "$0")/.."
app_id=$(sed -n 's/^set(RAREZARU_APP_ID "\([^"]*\)".*/\1/p' CMakeLists.txt)
failed=0
fail() { echo "check-package: $*" >&2; failed=1; }

expected_files() {
  local size
  printf '%s\n' ./usr/bin/rarezaru \
    "./usr/share/applications/$app_id.desktop" \
    "./usr/share/metainfo/$app_id.metainfo.xml" \
    ./usr/share/doc/rarezaru/changelog.gz \
    ./usr/share/doc/rarezaru/copyright \
    ./usr/share/man/man1/rarezaru.1.gz
  for size in 16 24 32 48 64 128 256 512; do
    printf './usr/share/icons/hicolor/%sx%s/apps/%s.png\n' "$size" "$size" "$app_id"
  done
}
# The files (not folders) the package holds, by path.
actual_files=$(dpkg-deb --contents "$package" | awk '$1 !~ /^d/ { print $6 }' | sort)
if ! diff <(expected_files | sort) <(echo "$actual_files") >/dev/null; then
  fail "the package's files differ from the expected ones (< expected, > packaged):"
  diff <(expected_files | sort) <(echo "$actual_files") >&2 || true
fi

depends=$(dpkg-deb --field "$package" Depends)
for needed in bubblewrap xdg-dbus-proxy libwebkit2gtk-4.1-0 libgtk-3-0 libcurl4 libc6; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends names no $needed: $depends"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$package" "$root"
# The copyright file is machine-readable and carries the project's license and the typeface's.
copyright="$root/usr/share/doc/rarezaru/copyright"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" || fail "copyright: no Format line"
grep -qx 'License: MIT' "$copyright" || fail "copyright: no MIT license paragraph"
grep -qx 'License: OFL-1.1' "$copyright" || fail "copyright: no OFL-1.1 license paragraph for the Inter typeface"
for size in 16 48 512; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "the ${size}px icon is not ${size}x${size}"
done

# The manual page names its options, and ships no promise of a statistics file the package lacks.
manual=$(zcat "$root/usr/share/man/man1/rarezaru.1.gz")
grep -q '^\.SH OPTIONS' <<<"$manual" && grep -q 'demo' <<<"$manual" || fail "the manual page has no OPTIONS section naming --demo"
if [ ! -e "$root/usr/share/rarezaru/meta.json" ] && ! grep -q 'ships none' <<<"$manual"; then
  fail "the manual page does not say that this package ships no statistics file"
fi

desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate refused the desktop entry"
# --no-net: the screenshot addresses are checked for form, not fetched.
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli refused the AppStream metadata"

# Errors fail the check, and so does a program built without the distribution's hardening;
# other warnings and notes are printed for the maintainer.
if lintian_output=$(lintian --no-cfg --fail-on none "$package" 2>&1); then
  [ -n "$lintian_output" ] && printf '%s\n' "$lintian_output"
  if grep -q '^E: ' <<<"$lintian_output"; then fail "lintian reports errors"; fi
  if grep -q ' hardening-' <<<"$lintian_output"; then fail "lintian reports a program built without hardening"; fi
else
  printf '%s\n' "$lintian_output" >&2
  fail "lintian could not check the package"
fi

[ "$failed" -eq 0 ] && echo "check-package: $(basename "$package") is sound"
exit "$failed"
