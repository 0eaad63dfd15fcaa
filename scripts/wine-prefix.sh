#!/bin/sh
# wine-prefix.sh PREFIX: creates the test Wine prefix once, with "Segoe UI" mapped to an installed font
# of similar width (Liberation Sans), since Wine ships no Segoe UI.
#
# Creating a prefix starts a dozen Windows processes, and Wine now and then fails to start one. A
# prefix is marked ready only once a program run in it reads the mapping back; otherwise it is made
# afresh, up to three times.
set -u
WINEPREFIX=${1:?usage: wine-prefix.sh PREFIX}
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/.lumeo-ready" ] && exit 0
FONTS='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'

create() {
  rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX" &&
    wineboot -i >/dev/null 2>&1 &&
    wine reg add "$FONTS" /v 'Segoe UI' /d 'Liberation Sans' /f >/dev/null 2>&1 &&
    wineserver -w &&
    wine reg query "$FONTS" /v 'Segoe UI' 2>/dev/null | grep -q 'Liberation Sans'
}

for attempt in 1 2 3; do
  if create; then
    wineserver -w
    touch "$WINEPREFIX/.lumeo-ready"
    exit 0
  fi
  wineserver -k 2>/dev/null
  wineserver -w
done
echo "wine-prefix: no working Wine prefix could be made at $WINEPREFIX" >&2
exit 1
