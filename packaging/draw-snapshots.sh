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
need xvfb-run "the editor snapshots are drawn on an X server of their own (Debian package xvfb)"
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
# xvfb-run -a goes on to the program even when no server came up; the marker, left only once the
# server's socket is there, tells that case from a program that failed.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if ! xvfb-run -a -e "$scratch/xvfb.log" -s "-screen 0 1600x1200x24" \
     sh -c '[ -S "/tmp/.X11-unix/X${DISPLAY#:}" ] && touch "$0" && exec "$@"' "$scratch/started" "$@"; then
  if [ ! -e "$scratch/started" ]; then
    echo "draw-snapshots: Xvfb could not start, so the editor snapshots cannot be drawn:" >&2
    cat "$scratch/xvfb.log" >&2
  fi
  exit 1
fi
