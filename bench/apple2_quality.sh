#!/usr/bin/env bash
# The Apple II writers for the two monitors: quality, speed and bank order.
#
# 1. Quality: free pictures (the sample picture, ImageMagick's built-in
#    rose:, logo: and wizard:, and two made here: a sky-to-sand gradient and
#    a plasma fractal with a fixed seed) written as double hi-res and hi-res
#    by the RGB writer and the composite writer, each screen shown by the RGB
#    model (140 cells a line) and the composite model (560 dots a line), and
#    scored as the mean CIEDE2000 from the source after a Gaussian blur of
#    sigma 3 output pixels in linear light (kp_apple2_quality). The last
#    lines give the means over the pictures and the ratio composite / RGB
#    writer under each model.
# 2. Speed: kp_bench's Apple2 benchmarks on one core (median CPU time of 5
#    runs) and the ratio of each to the RGB writer of the same screen.
# 3. Bank order: what the detector weighs and decides for every real double
#    hi-res file given (default: those in ../shared/testdata/apple2) and for
#    screens the composite writer makes, without our order mark, in both
#    orders.
# Usage: bash bench/apple2_quality.sh [BUILD_DIR] [DHR_FILE ...]
#        OUT=DIR keeps the pictures as seen by both models (PPM) in DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${BUILD:-build}}"
shift || true
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="${OUT:-}"
[ -n "$out" ] && mkdir -p "$out"

convert resources/sample.png -depth 8 "$work/sample.ppm"
for builtin in rose logo wizard; do convert "$builtin:" -depth 8 "$work/$builtin.ppm"; done
convert -size 560x384 gradient:"#87ceeb-#d2b48c" -depth 8 "$work/gradient.ppm"
convert -seed 7 -size 560x384 plasma:fractal -depth 8 "$work/plasma.ppm"

echo "== Quality: mean CIEDE2000 after a blur of sigma 3 output pixels (lower is better)"
for p in sample rose logo wizard gradient plasma; do
  "$build/kp_apple2_quality" "$work/$p.ppm" $out
done | tee "$work/quality.txt"
python3 - "$work/quality.txt" <<'PY'
import sys, collections
sums = collections.defaultdict(list)
for line in open(sys.argv[1]):
    f = line.split()
    if f[1] == "source":
        sums["source"].append({"streaks": float(f[3])})
        continue
    row = {"rgb": float(f[3]), "composite": float(f[5]), "streaks rgb": float(f[8]), "streaks comp": float(f[10])}
    if "|dL|" in f:
        i = f.index("|dL|")
        row.update({"dL rgb": float(f[i + 2]), "dL comp": float(f[i + 4]), "dab rgb": float(f[i + 7]), "dab comp": float(f[i + 9])})
    sums[f[1]].append(row)
def mean(writer, key):
    v = [x[key] for x in sums[writer]]
    return sum(v) / len(v)
print("\n%-14s %10s %10s %12s %12s" % ("writer (mean)", "RGB model", "composite", "streaks RGB", "streaks comp"))
for w in sums:
    if w != "source":
        print("%-14s %10.2f %10.2f %12.2f %12.2f" % (w, mean(w, "rgb"), mean(w, "composite"), mean(w, "streaks rgb"), mean(w, "streaks comp")))
print("%-14s %10s %10s %12.2f" % ("source", "", "", mean("source", "streaks")))
print("\nhi-res (mean)  |dL| RGB |dL| comp  dab RGB  dab comp")
for w in [w for w in ("hgr-rgb-fs", "hgr-rgb", "hgr-composite") if w in sums]:
    print("%-14s %8.2f %9.2f %8.2f %9.2f" % (w, mean(w, "dL rgb"), mean(w, "dL comp"), mean(w, "dab rgb"), mean(w, "dab comp")))
for s in ("dhr", "hgr"):
    print("%s composite writer / RGB writer: RGB model %.2f, composite model %.2f" % (
        s, mean(s + "-composite", "rgb") / mean(s + "-rgb", "rgb"), mean(s + "-composite", "composite") / mean(s + "-rgb", "composite")))
PY

echo
echo "== Speed: 560 x 384 photograph stand-in to screen bytes, one core"
taskset -c 0 "$build/kp_bench" --benchmark_filter='^Apple2' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/speed.json" --benchmark_out_format=json >/dev/null
python3 - "$work/speed.json" <<'PY'
import json, sys
rows = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        rows[b["run_name"]] = b["cpu_time"]
print("%-26s %10s %12s" % ("benchmark (median)", "CPU ms", "x RGB writer"))
for name, ms in rows.items():
    peer = rows["Apple2DhrRgb" if name.startswith("Apple2Dhr") else "Apple2HgrRgb"]
    print("%-26s %10.1f %12.1f" % (name, ms, ms / peer))
PY

echo
echo "== Bank order"
files=("$@")
[ ${#files[@]} -eq 0 ] && files=(../shared/testdata/apple2/MONARCH ../shared/testdata/apple2/TEST.DHR ../shared/testdata/apple2/disks/*.sdk ../shared/testdata/apple2/disks/*.po ../shared/testdata/apple2/disks/*.2mg)
"$build/kp_apple2_order" "${files[@]}"
for p in sample rose wizard plasma; do
  "$build/rasterbench" convert "$work/$p.ppm" "$work/$p.dhr" --display composite
  python3 - "$work/$p.dhr" <<'PY'
import sys
b = bytes(x & 0x7F for x in open(sys.argv[1], "rb").read())
open(sys.argv[1] + ".aux-first", "wb").write(b)
open(sys.argv[1] + ".main-first", "wb").write(b[8192:] + b[:8192])
PY
  "$build/kp_apple2_order" "$work/$p.dhr.aux-first" "$work/$p.dhr.main-first" | sed "s|$work/||"
done
