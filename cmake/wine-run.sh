#!/bin/sh
# wine-run.sh PREFIX PROGRAM ARGS...: runs a Windows test program under Wine in the build's own
# prefix. Fails loudly when Wine or the prefix is missing, so a Windows test never passes by not running.
#
# Now and then Wine cannot start a process at all: the address of the shared user data is taken, and
# it exits with 1 before the program has run. Only such a start is tried again; a program's own
# failure never is. Telling them apart needs Wine's errors of that kind and the program's stderr in a
# file (a pipe would stay open as long as the wineserver that Wine starts), shown once Wine has ended.
set -u
WINEPREFIX=$1; shift
export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all},err+virtual" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if ! command -v wine >/dev/null 2>&1; then
  echo "wine-run: wine is not installed; the Windows tests cannot run" >&2
  exit 1
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-run: no Wine prefix at $WINEPREFIX (run 'make wine-prefix' first)" >&2
  exit 1
fi
errors=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 1
trap 'rm -f "$errors"' EXIT
for attempt in 1 2 3; do
  wine "$@" 2>"$errors"
  code=$?
  cat "$errors" >&2
  [ "$code" -eq 1 ] && grep -q "failed to map the shared user data" "$errors" || exit "$code"
  echo "wine-run: Wine could not start $1 (attempt $attempt of 3)" >&2
done
exit 1
