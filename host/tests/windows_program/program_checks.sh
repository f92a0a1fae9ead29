#!/usr/bin/env bash
# The Wine checks of rarezaru.exe and its installer (host/tests/windows_program/CMakeLists.txt):
#   program_checks.sh CHECK WINE_RUN PREFIX WORK PROGRAM PROBE STAND_IN_LOADER ICON SETUP VERSION
# CHECK is one of:
#   start      with no WebView2 loader beside it, and with a loader that finds no runtime, the
#              program shows its message box naming the runtime, ends with status 1 and says why
#              on standard error; --version prints through a pipe although it is a GUI program
#   resources  the version resource names the version; icon group 1 is the icon the build made
#   installer  /S installs for the user only, after waiting while the program runs; the installed
#              program starts; /PASSIVE installs over it and starts it; the uninstaller (/S)
#              removes files, entry and key, not the user's data
set -euo pipefail
check=$1 wine_run=$2 prefix=$3 work=$4 program=$5 probe=$6 stand_in=$7 icon=$8 setup=$9 version=${10}

fail() { echo "FAIL: $*" >&2; exit 1; }
wine() { "$wine_run" "$prefix" "$@"; }
# The Windows name of a file of this machine (Wine's drive Z: is the root).
windows_path() { local path; path=$(realpath -m "$1"); echo "Z:${path//\//\\}"; }

rm -rf "$work"
mkdir -p "$work"

# starts_and_fails EXE NAME: starts EXE, presses OK on its message box and checks what it said;
# the box's text is left in $work/NAME.box, standard error in $work/NAME.err.
starts_and_fails() {
  local exe=$1 name=$2 status=0
  wine "$exe" >"$work/$name.out" 2>"$work/$name.err" &
  local pid=$!
  if ! wine "$probe" dismiss-box 60 >"$work/$name.box"; then
    kill "$pid" 2>/dev/null || true
    fail "$name: no message box; the program's standard error: $(cat "$work/$name.err")"
  fi
  wait "$pid" || status=$?
  [ "$status" -eq 1 ] || fail "$name: exit status $status, not 1"
  grep -q "WebView2 Runtime" "$work/$name.box" || fail "$name: the message box does not name the WebView2 Runtime: $(cat "$work/$name.box")"
  grep -qF "https://developer.microsoft.com/microsoft-edge/webview2/" "$work/$name.box" ||
    fail "$name: the message box does not say where to get the runtime"
  grep -q "^error while running rarezaru: ." "$work/$name.err" || fail "$name: no failure line on standard error: $(cat "$work/$name.err")"
  # The box ends with the same line as standard error.
  local line
  line=$(grep "^error while running rarezaru: " "$work/$name.err" | head -n 1 | tr -d '\r')
  grep -qF "$line" "$work/$name.box" || fail "$name: the box's last line differs from standard error's \"$line\""
}

case $check in
start)
  mkdir -p "$work/without-loader" "$work/without-runtime"
  cp "$program" "$work/without-loader/rarezaru.exe"
  cp "$program" "$work/without-runtime/rarezaru.exe"
  cp "$stand_in" "$work/without-runtime/WebView2Loader.dll"

  starts_and_fails "$work/without-loader/rarezaru.exe" without-loader
  grep -q "WebView2Loader.dll" "$work/without-loader.err" || fail "without-loader: the failure does not name the missing loader"

  starts_and_fails "$work/without-runtime/rarezaru.exe" without-runtime
  # The loader beside the program was found and called: the failure is the runtime's.
  if grep -q "WebView2Loader.dll" "$work/without-runtime.err"; then fail "without-runtime: the loader beside the program was not used"; fi
  grep -q "WebView2 Runtime" "$work/without-runtime.err" || fail "without-runtime: the failure does not name the runtime"

  out=$(wine "$program" --version | tr -d '\r')
  [ "$out" = "rarezaru $version" ] || fail "--version printed \"$out\""
  ;;

resources)
  wine "$probe" version "$(windows_path "$program")" | tr -d '\r' >"$work/version"
  for expected in "FILEVERSION=${version%%[-+]*}.0" "FileVersion=$version" "ProductVersion=$version" \
    "ProductName=Rarezaru" "OriginalFilename=rarezaru.exe" "FileDescription=Rarezaru"; do
    grep -qxF "$expected" "$work/version" || fail "the version resource lacks $expected; it has: $(cat "$work/version")"
  done
  grep -q "^CompanyName=." "$work/version" || fail "the version resource names no company"
  grep -q "^LegalCopyright=Copyright" "$work/version" || fail "the version resource has no copyright"
  wine "$probe" icon "$(windows_path "$program")" "$(windows_path "$work/group.ico")"
  cmp "$work/group.ico" "$icon" || fail "icon group 1 is not the icon the build made"
  ;;

installer)
  user=$(id -un)
  local_data=$prefix/drive_c/users/$user/AppData/Local
  folder=$local_data/Programs/Rarezaru
  windows_folder="C:\\users\\$user\\AppData\\Local\\Programs\\Rarezaru"
  shortcut="$prefix/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Rarezaru.lnk"
  key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Rarezaru'
  # What an earlier, interrupted run left.
  rm -rf "$folder" "$shortcut"
  wine reg delete "$key" /f >/dev/null 2>&1 || true

  # The install begins while the program runs (the probe holds its mutex): nothing is written
  # until the mutex is gone, then the install completes.
  wine "$probe" install-while-held "$(windows_path "$setup")" "$windows_folder" /S | tr -d '\r' >"$work/install"
  grep -qx untouched "$work/install" || fail "the installer did not wait for the program: $(cat "$work/install")"
  grep -qx "installer status 0" "$work/install" || fail "the install failed: $(cat "$work/install")"

  for file in rarezaru.exe uninstall.exe LICENSE.txt third-party-notices.txt; do
    [ -f "$folder/$file" ] || fail "$file is not installed in $folder"
  done
  cmp "$folder/rarezaru.exe" "$program" || fail "the installed program is not the one built"
  [ -f "$shortcut" ] || fail "no Start-menu entry Rarezaru.lnk"
  wine reg query "$key" | tr -d '\r' >"$work/key" || fail "no uninstall key $key"
  for value in "DisplayName REG_SZ Rarezaru" "DisplayVersion REG_SZ $version" \
    "DisplayIcon REG_SZ $windows_folder\\rarezaru.exe,0" "UninstallString REG_SZ \"$windows_folder\\uninstall.exe\"" \
    "QuietUninstallString REG_SZ \"$windows_folder\\uninstall.exe\" /S" "InstallLocation REG_SZ $windows_folder" \
    "NoModify REG_DWORD 0x1" "NoRepair REG_DWORD 0x1"; do
    awk '{ $1 = $1; print }' "$work/key" | grep -qixF "$value" || fail "the uninstall key lacks \"$value\"; it has: $(cat "$work/key")"
  done
  grep -Eq "Publisher +REG_SZ +." "$work/key" || fail "the uninstall key names no publisher"
  grep -Eq "EstimatedSize +REG_DWORD +0x0*[1-9a-f]" "$work/key" || fail "the uninstall key has no size"

  starts_and_fails "$folder/rarezaru.exe" installed

  # As an update runs it: over the installed program, no questions, the program started at the end.
  status=0
  timeout 120 "$wine_run" "$prefix" "$setup" /PASSIVE || status=$?
  [ "$status" -eq 0 ] || fail "the /PASSIVE install ended with status $status"
  wine "$probe" dismiss-box 60 >"$work/passive.box" || fail "the /PASSIVE install did not start the program"
  grep -q "WebView2 Runtime" "$work/passive.box" || fail "after /PASSIVE, another box: $(cat "$work/passive.box")"

  # The user's data folder is the user's: the uninstaller leaves it.
  mkdir -p "$local_data/Rarezaru"
  echo kept >"$local_data/Rarezaru/settings-of-the-user"
  wine "$folder/uninstall.exe" /S
  # The uninstaller runs on from a copy of itself, so its first process ends at once.
  for ((tries = 0; tries < 600; tries++)); do
    [ -e "$folder" ] || break
    sleep 0.1
  done
  [ ! -e "$folder" ] || fail "the uninstaller left $folder: $(ls -A "$folder")"
  [ ! -e "$shortcut" ] || fail "the uninstaller left the Start-menu entry"
  if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstaller left the uninstall key"; fi
  [ -f "$local_data/Rarezaru/settings-of-the-user" ] || fail "the uninstaller removed the user's data folder"
  rm -f "$local_data/Rarezaru/settings-of-the-user"
  ;;

*)
  fail "unknown check $check"
  ;;
esac
echo "ok: $check"
