#!/bin/sh
# draw-snapshots.sh PROGRAM MODULE FOLDER [WINEPREFIX]: runs the snapshot program on the built module
# on an X server of its own; given a Wine prefix, under Wine in it, waiting until Wine has let go.
# The pictures cannot be drawn without that server, so the build stops with the reason.
set -e
program=$1 module=$2 folder=$3 prefix=$4
here=$(dirname "$0")
need() {
  command -v "$1" >/dev/null 2>&1 && return
  echo "draw-snapshots: $1 is missing; $2" >&2
  exit 1
}
[ -z "$prefix" ] || need wine "the Windows module draws its snapshots under Wine (Debian package wine)"
rm -rf "$folder"
mkdir -p "$folder"
if [ -n "$prefix" ]; then
  sh "$here/../scripts/wine-prefix.sh" "$prefix"
  set -- sh -c 'sh "$1" "$2" "$3" "$4" "$5" && WINEPREFIX="$2" wineserver -w' \
    draw "$here/../cmake/wine-run.sh" "$prefix" "$program" "$module" "$folder"
else
  set -- "$program" "$module" "$folder"
fi
exec sh "$here/../cmake/with-xvfb.sh" "$@"
