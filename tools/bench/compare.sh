#!/bin/bash
# Our plug-in through VST 3 against zita-rev1 (Debian's LV2 port, timed by lv2bench.sh), side by side
# in one session: short rounds that alternate which goes first, then medians over the rounds. Prints
# ns per frame and the ratio to zita-rev1 for each instruction set this processor offers; the same at
# host blocks of 32, 64, 128 and 512 samples, with each one's cost against its own at 512; and the
# figures that must stay flat: 96 kHz against 48 kHz, an idle block against an active one, and N
# instances processed round-robin against one.
# Usage: tools/bench/compare.sh [rounds=7]
# Environment: LUMEO_BENCH (default build/linux/tools/bench/lumeo-bench), LV2BENCH (default
# ../shared/tools/lv2bench.sh beside the repository).
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-7}
bench=${LUMEO_BENCH:-$repo/build/linux/tools/bench/lumeo-bench}
lv2bench=${LV2BENCH:-$repo/../shared/tools/lv2bench.sh}
[ -x "$bench" ] || { echo "no $bench: run make linux first" >&2; exit 1; }
[ -x "$lv2bench" ] || { echo "no $lv2bench: set LV2BENCH to the lv2bench.sh script" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

blocks=(32 64 128 512)
filter='^(pluginProcess/[a-z0-9]+/rate:(48000/block:(32|64|128|512)|96000/block:512)/automation:0'
filter+='|pluginInstances/[a-z0-9]+/instances:[0-9]+/block:512'
filter+='|engine(Active|Idle)/[a-z0-9]+/rate:48000/block:512)/real_time$'
ours() { "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.2 --benchmark_format=json > "$work/ours-$1.json"; }
# lv2bench.sh builds its timer under TMPDIR: one of our own, so that other sessions' builds of it
# cannot meet ours.
zita() { for b in "${blocks[@]}"; do TMPDIR=$work "$lv2bench" 1 48000 "$b" > "$work/zita-$1-$b.txt"; done; }

for ((r = 1; r <= rounds; ++r)); do
    echo "round $r of $rounds" >&2
    if ((r % 2)); then ours "$r"; zita "$r"; else zita "$r"; ours "$r"; fi
done

python3 - "$work" "$rounds" "${blocks[@]}" <<'PY'
import json, re, statistics, sys
work, rounds, blocks = sys.argv[1], int(sys.argv[2]), [int(b) for b in sys.argv[3:]]
ours, zitaAt = [], {b: [] for b in blocks}
for r in range(1, rounds + 1):
    with open(f"{work}/ours-{r}.json") as f:
        ours.append({b["name"].removesuffix("/real_time"): b["ns/frame"] for b in json.load(f)["benchmarks"]})
    for b in blocks:
        with open(f"{work}/zita-{r}-{b}.txt") as f:
            zitaAt[b].append(float(re.search(r"([0-9.]+) ns/frame", f.read()).group(1)))
zita = zitaAt[512]
paths = [n.split("/")[1] for n in ours[0] if n.startswith("pluginProcess/") and "rate:48000/block:512" in n]
med = statistics.median

def per_round(name):
    return [o[name] for o in ours]

def spread(values):
    return f"{med(values):.2f} ({min(values):.2f}-{max(values):.2f})"

def ratio(top, bottom):
    return spread([o[top] / o[bottom] for o in ours])

print(f"zita-rev1: {med(zita):.1f} ns/frame (median of {rounds} rounds)\n")
print("| path | ours ns/frame | realtime | ours / zita-rev1 (range) |")
print("|---|---|---|---|")
for p in paths:
    name = f"pluginProcess/{p}/rate:48000/block:512/automation:0"
    values = per_round(name)
    ratios = [v / z for v, z in zip(values, zita)]
    print(f"| {p} | {med(values):.1f} | {1e9 / med(values) / 48000:.0f}x | "
          f"{med(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f}) |")

print("\nHost blocks: ns per frame, each against its own cost at 512 and ours against zita-rev1 (ranges over"
      " the rounds)\n")
print("| path | block | ours ns/frame | ours / own 512 | zita-rev1 ns/frame | zita / own 512 | ours / zita-rev1 |")
print("|---|---|---|---|---|---|---|")
for p in paths:
    at = lambda b: f"pluginProcess/{p}/rate:48000/block:{b}/automation:0"
    for b in blocks:
        values = per_round(at(b))
        print(f"| {p} | {b} | {med(values):.1f} | {ratio(at(b), at(512))} | {med(zitaAt[b]):.1f} | "
              f"{spread([z / z512 for z, z512 in zip(zitaAt[b], zitaAt[512])])} | "
              f"{spread([v / z for v, z in zip(values, zitaAt[b])])} |")

counts = sorted({int(n.split("instances:")[1].split("/")[0]) for n in ours[0] if n.startswith("pluginInstances/")})
print("\n| path | 96 kHz / 48 kHz | idle / active | " + " | ".join(f"{c} inst. ns" for c in counts) +
      " | " + " / 1 | ".join(str(c) for c in counts[1:]) + " / 1 |")
print("|---" * (3 + 2 * len(counts) - 1) + "|")
for p in paths:
    process = f"pluginProcess/{p}/rate:%d/block:512/automation:0"
    cells = [ratio(process % 96000, process % 48000),
             ratio(f"engineIdle/{p}/rate:48000/block:512", f"engineActive/{p}/rate:48000/block:512")]
    instances = lambda c: f"pluginInstances/{p}/instances:{c}/block:512"
    cells += [f"{med(per_round(instances(c))):.1f}" for c in counts]
    cells += [ratio(instances(c), instances(1)) for c in counts[1:]]
    print(f"| {p} | " + " | ".join(cells) + " |")
PY
