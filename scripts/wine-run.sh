#!/usr/bin/env bash
# Runs a Windows program under Wine with no display: wine-run.sh PREFIX PROGRAM [ARGUMENT]...
# PREFIX is the Wine prefix (its C: drive and registry), made on first use; the first start takes
# several seconds, later ones about one. Wine's own messages are kept out of the program's output.
# Windows and message boxes still open, on Wine's null graphics driver, where a test can find and
# press them. Shortcuts an installer makes stay inside the prefix: no menu entries on this machine.
set -euo pipefail
prefix=$1; shift
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" DISPLAY=
null_driver='"Graphics"="null"'
if [ ! -f "$prefix/system.reg" ] || ! grep -qF "$null_driver" "$prefix/user.reg" 2>/dev/null; then
  mkdir -p "$prefix"
  # One start at a time makes the prefix; the others wait for it. The wineserver writes the
  # registry to its files when it ends, so later starts see the setting in user.reg.
  flock "$prefix/.lock" sh -c "
    [ -f '$prefix/system.reg' ] || '$wine' wineboot --init || exit 1
    grep -qF '$null_driver' '$prefix/user.reg' 2>/dev/null ||
      '$wine' reg add 'HKCU\\Software\\Wine\\Drivers' /v Graphics /d null /f || exit 1
    wineserver -w" >/dev/null 2>&1
fi
exec "$wine" "$@"
