#!/bin/sh
# draw-snapshots.sh PREFIX PROGRAM MODULE FOLDER: runs the snapshot program on the built module under
# Wine in the build's own prefix, on an X server of its own, and waits until Wine has let go of it.
set -e
prefix=$1 program=$2 module=$3 folder=$4
here=$(dirname "$0")
sh "$here/../scripts/wine-prefix.sh" "$prefix"
rm -rf "$folder"
mkdir -p "$folder"
xvfb-run -a -s "-screen 0 1600x1200x24" sh -c \
  'sh "$1" "$2" "$3" "$4" "$5" && WINEPREFIX="$2" wineserver -w' \
  draw "$here/../cmake/wine-run.sh" "$prefix" "$program" "$module" "$folder"
