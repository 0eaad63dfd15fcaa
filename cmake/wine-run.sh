#!/bin/sh
# wine-run.sh PREFIX PROGRAM ARGS...: runs a Windows test program under Wine in the build's own
# prefix. Fails loudly when Wine or the prefix is missing, so a Windows test never passes by not running.
set -e
WINEPREFIX=$1; shift
export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if ! command -v wine >/dev/null 2>&1; then
  echo "wine-run: wine is not installed; the Windows tests cannot run" >&2
  exit 1
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-run: no Wine prefix at $WINEPREFIX (run 'make wine-prefix' first)" >&2
  exit 1
fi
exec wine "$@"
