#!/bin/bash
# The editor as a host opens it, timed by lumeo-editor-timing in a fresh process per measurement: from
# loading the module to the first whole frame in the window at content scale 1 and with the host
# setting scale 2 before attaching, and from setting scale 2 on an open editor to the next whole frame,
# plus the drawings an editor sends in half a second while nothing changes. Short rounds alternate
# the order of the cases and of the modules; prints medians and ranges over the rounds. The Linux
# module natively on X11; the Windows DLL under Wine when the Windows build is there (Wine's GDI+ is
# not Windows', so those figures are for comparison only). Runs on its own Xvfb when no display is set.
# Usage: tools/bench/editor_timing.sh [rounds=11] [Linux module...]   (default: the built bundle's)
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${DISPLAY:-}" ]; then
    exec sh "$repo/cmake/with-xvfb.sh" "$0" "$@"
fi
rounds=${1:-11}
shift || true
timing=$repo/build/linux/tools/bench/lumeo-editor-timing
[ -x "$timing" ] || { echo "no $timing: run make linux first" >&2; exit 1; }
modules=("$@")
[ ${#modules[@]} -gt 0 ] || modules=("$repo/build/linux/Orvex Lumeo.vst3/Contents/x86_64-linux/Orvex Lumeo.so")
win_timing=$repo/build/win/tools/bench/lumeo-editor-timing.exe
win_module="$repo/build/win/bundle/Orvex Lumeo.vst3/Contents/x86_64-win/Orvex Lumeo.vst3"
export WINEPREFIX=${WINEPREFIX:-$repo/build/win/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
with_wine=0
[ -f "$win_timing" ] && [ -f "$win_module" ] && [ -f "$WINEPREFIX/.lumeo-ready" ] && with_wine=1
((with_wine)) || echo "no Windows build with its Wine prefix (make win wine-prefix): the Linux editor only" >&2
cases=(open-1x open-2x rescale-2x)
out=$(mktemp)
trap 'rm -f "$out"' EXIT

measure() {  # label case command...
    local label=$1 kase=$2 result
    shift 2
    result=$("$@" "$kase") || { echo "editor timing failed: $label $kase" >&2; exit 1; }
    echo "$label $kase $result" >> "$out"
}

for ((r = 0; r < rounds; ++r)); do
    echo "round $((r + 1)) of $rounds" >&2
    for ((k = 0; k < ${#cases[@]}; ++k)); do
        kase=${cases[(r + k) % ${#cases[@]}]}
        for ((m = 0; m < ${#modules[@]}; ++m)); do
            i=$(((r + m) % ${#modules[@]}))
            measure "linux-$i" "$kase" "$timing" "${modules[$i]}"
        done
        if ((with_wine)); then measure wine "$kase" wine "$win_timing" "$win_module"; fi
    done
done


python3 - "$out" "${modules[@]}" <<'PY'
import statistics, sys
lines = open(sys.argv[1]).read().split("\n")
modules = sys.argv[2:]
results = {}
for line in filter(None, lines):
    label, kase, *fields = line.split()
    values = dict(f.split("=") for f in fields)
    results.setdefault(label, {}).setdefault(kase, []).append(values)

def cell(runs):
    ms = sorted(float(v["ms"]) for v in runs)
    return f"{statistics.median(ms):.1f} ({ms[0]:.1f}-{ms[-1]:.1f})"

names = {f"linux-{i}": f"Linux: {m}" for i, m in enumerate(modules)}
names["wine"] = "Windows DLL under Wine"
print("| module | load to first frame, 1x (ms) | load to first frame, 2x set before attaching | "
      "open editor set to 2x, to the next frame | drawings in 0.5 s while idle |")
print("|---|---|---|---|---|")
for label in sorted(results):
    runs = results[label]
    idle = max(int(v["idle"]) for kase in runs.values() for v in kase)
    print(f"| {names[label]} | " + " | ".join(cell(runs[c]) for c in ("open-1x", "open-2x", "rescale-2x")) +
          f" | {idle} at most |")
print(f"\nmedians (ranges) of {len(next(iter(results.values()))['open-1x'])} rounds")
PY
