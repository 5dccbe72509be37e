#!/usr/bin/env bash
# "Optimieren" through the batch mode on two plasma pictures made by
# ImageMagick (1280 x 1280 and 4096 x 4096, 10.24 times the pixels), on one
# core and on two (taskset), each command timed by /usr/bin/time. The runs
# of the four set-ups take turns, so that a change in the machine's load
# hits all of them alike; the medians are printed with the ratios the goals
# are about:
#   cost per pixel at 4096 / cost per pixel at 1280 (CPU time, and wall time
#   on one core), the 4096 run's speed-up from one core to two, and the peak
#   resident memory per byte of the picture's aRGB data (4 bytes a pixel).
# Opening the picture alone is timed beside it, so that the share of the
# PNG decoding can be told apart.
#
#   bash bench/optimize_scaling.sh [RASTERBENCH]   (default build/rasterbench)
#   RUNS=n        runs of each set-up (default 3)
#   PICTURES=dir  keeps the plasma pictures there between calls
set -euo pipefail
cd "$(dirname "$0")/.."
exe="$(realpath "${1:-build/rasterbench}")"
[ -x "$exe" ] || { echo "optimize_scaling: $exe has not been built yet"; exit 1; }
command -v convert >/dev/null || { echo "optimize_scaling: ImageMagick's convert is not installed"; exit 1; }
[ -x /usr/bin/time ] || { echo "optimize_scaling: /usr/bin/time (package time) is not installed"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
pics="${PICTURES:-$work}"
mkdir -p "$pics"
for side in 1280 4096; do
  [ -s "$pics/plasma$side.png" ] || convert -seed 7 -size ${side}x$side plasma:fractal "$pics/plasma$side.png"
done
runs="${RUNS:-3}"
cores=$(nproc)
cpus2="0,1"; [ "$cores" -lt 2 ] && cpus2="0"

echo "machine: $cores cores; $(uptime)"
: > "$work/times"
for run in $(seq "$runs"); do
  for side in 1280 4096; do
    for cpus in 0 "$cpus2"; do
      for what in optimize open; do
        # Opening alone is timed on both cores only.
        [ "$what" = open ] && [ "$cpus" = 0 ] && continue
        args=(--headless --open "$pics/plasma$side.png")
        [ "$what" = optimize ] && args+=(--menu Komprimieren/Optimieren --screen "$work/screen$side.txt")
        taskset -c "$cpus" /usr/bin/time -f "%e %U %S %M" -o "$work/t" "$exe" "${args[@]}" >/dev/null 2>&1
        echo "$what $side $cpus $(cat "$work/t")" >> "$work/times"
      done
    done
  done
done
echo "machine after the runs: $(uptime)"
python3 - "$work/times" "$cpus2" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    what, side, cpus, wall, user, system, rss = line.split()
    rows.setdefault((what, int(side), cpus), []).append((float(wall), float(user) + float(system), int(rss) * 1024))
two = sys.argv[2]
med = {k: tuple(statistics.median(x[i] for x in v) for i in range(3)) for k, v in rows.items()}
print("\n%-9s %5s %-5s %9s %9s %11s %12s %9s" % ("step", "side", "cpus", "wall s", "cpu s", "cpu ns/px", "peak MiB", "peak/B"))
for (what, side, cpus), (wall, cpu, rss) in sorted(med.items()):
    px = side * side
    print("%-9s %5d %-5s %9.2f %9.2f %11.1f %12.1f %9.2f" % (what, side, cpus, wall, cpu, cpu / px * 1e9, rss / 2**20, rss / (4 * px)))
def per_px(side, cpus, i):
    return med[("optimize", side, cpus)][i] / (side * side)
print("\nOptimieren, medians of %d runs:" % len(rows[("optimize", 1280, "0")]))
print("  cost per pixel 4096 / 1280, CPU time:        %.2f  (goal <= 1.2)" % (per_px(4096, "0", 1) / per_px(1280, "0", 1)))
print("  cost per pixel 4096 / 1280, wall, one core:  %.2f" % (per_px(4096, "0", 0) / per_px(1280, "0", 0)))
print("  4096 wall one core / two cores:              %.2f  (goal >= 1.7)" % (med[("optimize", 4096, "0")][0] / med[("optimize", 4096, two)][0]))
print("  1280 wall one core / two cores:              %.2f" % (med[("optimize", 1280, "0")][0] / med[("optimize", 1280, two)][0]))
print("  4096 peak resident per aRGB byte, two cores: %.2f  (goal <= 6)" % (med[("optimize", 4096, two)][2] / (4 * 4096 * 4096)))
PY
echo
echo "Window 0 after Optimieren of the 4096 x 4096 picture:"
cat "$work/screen4096.txt"
