#!/bin/sh
# wine-prefix.sh PREFIX: creates the test Wine prefix once, with "Segoe UI" mapped to an installed font
# of similar width (Liberation Sans), since Wine ships no Segoe UI.
set -e
WINEPREFIX=$1
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/.lumeo-ready" ] && exit 0
mkdir -p "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
  /v 'Segoe UI' /d 'Liberation Sans' /f >/dev/null 2>&1
wineserver -w
touch "$WINEPREFIX/.lumeo-ready"
