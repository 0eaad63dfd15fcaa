#!/bin/bash
# Instructions a frame through VST 3 (48 kHz, stereo), counted by callgrind: the module run for two
# numbers of frames, the difference divided by the frames between them, so loading and starting do
# not count. Unlike timings, the counts do not move with the machine's other work; they leave out
# what memory costs. One line per instruction set and host block.
# Usage: tools/bench/instructions.sh [sets (default "sse2 avx2")] [blocks (default "32 64 128 512")]
# Valgrind runs no AVX-512. Environment: LUMEO_PROCESS_COUNT (default
# build/linux/tools/bench/lumeo-process-count).
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
sets=${1:-sse2 avx2} blocks=${2:-32 64 128 512}
count=${LUMEO_PROCESS_COUNT:-$repo/build/linux/tools/bench/lumeo-process-count}
[ -x "$count" ] || { echo "no $count: build the lumeo-process-count target first" >&2; exit 1; }
command -v valgrind > /dev/null || { echo "valgrind is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
short=24576 long=73728  # multiples of every block, a second and a half of audio apart

# total <set> <block> <frames>: instructions of the whole program
total() {
    LUMEO_INSTRUCTION_SET=$1 valgrind --tool=callgrind --callgrind-out-file="$work/out" "$count" "$2" "$3" \
        2> "$work/log" || { cat "$work/log" >&2; exit 1; }
    sed -n 's/^summary: //p' "$work/out"
}

echo "| set | host block | instructions / frame |"
echo "|---|---|---|"
for set in $sets; do
    for block in $blocks; do
        a=$(total "$set" "$block" $short)
        b=$(total "$set" "$block" $long)
        echo "| $set | $block | $(( (b - a) / (long - short) )) |"
    done
done
