#!/bin/bash
# The engine of two revisions in one process, called in turn: interleaved short rounds alternating
# which goes first, then the median of the per-round ratios. For changes to the engine whose effect
# is smaller than this machine's swings between runs. Each side is built from its own tree with the
# project's CMake (Release), then linked as one object that keeps only its two entry points global.
# Usage: tools/bench/engine-ab.sh <revision A> [revision B, or "." for the working tree (default)]
#        [instruction set: sse2|avx2|avx512 (default avx2)] [instances (default 1)] [rounds (default 200)]
#        [host block (default 512)]
# A set the processor lacks falls back to the widest it has, as LUMEO_INSTRUCTION_SET does everywhere;
# the output names the set that ran. Both revisions need that variable (since the instruction sets).
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -ge 1 ] || { sed -n '2,10p' "$0" >&2; exit 2; }
revA=$1 revB=${2:-.} set=${3:-avx2} instances=${4:-1} rounds=${5:-200} block=${6:-512}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# side <A|B> <revision or .>: $work/engine-<side>.o
side() {
    local src=$repo date=()
    if [ "$2" != . ]; then
        src=$work/src-$1
        mkdir -p "$src"
        git -C "$repo" archive "$2" | tar -x -C "$src"
        # An archived tree has no history to date its release files from: the revision's date.
        date=("SOURCE_DATE_EPOCH=$(git -C "$repo" log -1 --format=%ct "$2")")
    fi
    env "${date[@]}" cmake -S "$src" -B "$work/build-$1" -DCMAKE_BUILD_TYPE=Release > "$work/cmake-$1.log" 2>&1 &&
        cmake --build "$work/build-$1" --target lumeo_dsp -j "$(nproc)" >> "$work/cmake-$1.log" 2>&1 ||
        { cat "$work/cmake-$1.log" >&2; echo "side $1 ($2) did not build" >&2; exit 1; }
    c++ -std=c++20 -O2 -fPIC -DLUMEO_AB_SIDE="$1" -I"$src/source" -c "$repo/tools/bench/engine_ab_entry.cpp" \
        -o "$work/entry-$1.o"
    ld -r -o "$work/engine-$1.o" "$work/entry-$1.o" --whole-archive "$work/build-$1/source/dsp/liblumeo_dsp.a"
    objcopy --keep-global-symbol="lumeo_ab_make_$1" --keep-global-symbol="lumeo_ab_run_$1" "$work/engine-$1.o"
}

side A "$revA"
side B "$revB"
c++ -std=c++20 -O2 -I"$repo/source" -o "$work/engine-ab" "$repo/tools/bench/engine_ab.cpp" \
    "$work/engine-A.o" "$work/engine-B.o" -lbenchmark
echo "A: $revA, B: $revB"
LUMEO_INSTRUCTION_SET=$set "$work/engine-ab" "$instances" "$rounds" "$block"
