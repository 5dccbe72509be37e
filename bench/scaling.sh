#!/usr/bin/env bash
# Codec throughput on the 4096 x 4096 picture against the 1280 x 1280 one,
# in one run of kp_bench (bench/scaling_bench.cpp): for every run-length
# width, both packings and LZW, encode and decode, the median throughput at
# each size, the ratio 4096 / 1280 (goal: at least 0.8) and each one's
# ratio to memcpy of the same bytes at the same size (for run-length
# decoding the goal is within 1/6 of memcpy, i.e. at least 0.83). memcpy's
# own ratio 4096 / 1280 is printed as well: the small pictures fit in the
# processor's cache, the large ones do not.
#
#   bash bench/scaling.sh [BUILD_DIR]     (default: build)
#   REPETITIONS=n   repetitions of each benchmark (default 5)
#   FILTER=regex    only the matching codecs (default all), e.g. 'Rle'
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${BUILD:-build}}"
[ -x "$build/kp_bench" ] || { echo "scaling: $build/kp_bench missing (build with -DKP_WITH_BENCH=ON)"; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
echo "machine: $(nproc) cores; $(uptime)"
"$build/kp_bench" --benchmark_filter="^Scale/(Memcpy|${FILTER:-.*})" \
  --benchmark_repetitions="${REPETITIONS:-5}" --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/scale.json" --benchmark_out_format=json >/dev/null
echo "machine after the runs: $(uptime)"
python3 - "$out/scale.json" <<'PY'
import json, re, sys
rows = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    m = re.match(r"Scale/(\w+)/(\d+)$", b["run_name"])
    rows[(m.group(1), int(m.group(2)))] = b.get("bytes_per_second", 0.0)
kind = {"Rle8": "Argb", "Rle16": "AlphaGrey", "Rle24": "Rgb", "Rle32": "Argb", "PackMono": "Mono",
        "PackNibbles": "Mono", "Lzw": "Argb"}
print("\nmedian MB/s of uncompressed bytes (CPU time)")
print("%-22s %10s %10s %11s %10s %10s" % ("codec", "1280", "4096", "4096/1280", "x memcpy", "x memcpy"))
print("%-22s %10s %10s %11s %10s %10s" % ("", "", "", "", "1280", "4096"))
names = sorted({n for n, _ in rows}, key=lambda n: (not n.startswith("Memcpy"), n))
for name in names:
    small, big = rows.get((name, 1280), 0.0), rows.get((name, 4096), 0.0)
    base = next((kind[k] for k in kind if name.startswith(k) and name[len(k):] in ("Encode", "Decode")), None)
    if name.startswith("Memcpy"):
        xs = xb = ""
    else:
        xs = "%.3f" % (small / rows[("Memcpy" + base, 1280)])
        xb = "%.3f" % (big / rows[("Memcpy" + base, 4096)])
    print("%-22s %10.1f %10.1f %11.3f %10s %10s" % (name, small / 1e6, big / 1e6, big / small if small else 0.0, xs, xb))
PY
