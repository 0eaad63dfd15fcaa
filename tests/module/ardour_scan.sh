#!/bin/sh
# ardour_scan.sh MODULE: a real host's VST 3 scanner indexes the Linux bundle that holds MODULE.
set -e
scanner=/usr/lib/ardour7/ardour-vst3-scanner
if [ ! -x "$scanner" ]; then
  echo "Ardour's VST 3 scanner is missing at $scanner (package ardour)"
  exit 1
fi
bundle=$(cd "$(dirname "$1")/../.." && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
status=0
output=$(HOME="$home" LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$scanner" -f -v "$bundle" 2>&1) || status=$?
echo "$output"
[ "$status" = 0 ] || { echo "the scanner failed with status $status"; exit 1; }
info=$(printf '%s\n' "$output" | grep '<VST3Info ')
for field in 'name="Orvex Lumeo"' 'vendor="Orvex"' 'category="Fx|Reverb"' 'version="2.0.0"' \
             'n_inputs="2"' 'n_outputs="2"'; do
  case "$info" in
    *"$field"*) ;;
    *) echo "the scanner's index lacks $field"; exit 1 ;;
  esac
done
