#!/usr/bin/env bash
# Runs a Windows program under Wine with no display: wine-run.sh PREFIX PROGRAM [ARGUMENT]...
# PREFIX is the Wine prefix (its C: drive and registry), made on first use; the first start takes
# several seconds, later ones about one. Wine's own messages are kept out of the program's output.
set -euo pipefail
prefix=$1; shift
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  # One start at a time makes the prefix; the others wait for it.
  flock "$prefix/.lock" sh -c "[ -f '$prefix/system.reg' ] || { '$wine' wineboot --init && wineserver -w; }" >/dev/null 2>&1
fi
exec "$wine" "$@"
