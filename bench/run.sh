#!/usr/bin/env bash
# Runs every benchmark: the Google Benchmark executable kp_bench (with the
# ratio of each codec's throughput to memcpy of the same bytes), then the
# scripts that time whole commands against outside peers.
# Usage: bash bench/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${BUILD:-build}}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# Codecs: throughput and the ratio to memcpy of the same input.
"$build/kp_bench" --benchmark_filter="${BENCH_FILTER:-^(Memcpy|Rle|Lzw|Pack|Unpack)}" \
  --benchmark_repetitions="${BENCH_REPETITIONS:-3}" --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/codecs.json" --benchmark_out_format=json
python3 - "$out/codecs.json" <<'PY'
import json, sys
rows = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    name = b["run_name"]
    rows[name] = b.get("bytes_per_second", 0.0)
print("\n%-40s %12s %10s" % ("codec (median)", "MB/s", "x memcpy"))
for name, bps in rows.items():
    if name.startswith("Memcpy/"):
        continue
    base = rows.get("Memcpy/" + name.split("/", 1)[1], 0.0)
    ratio = bps / base if base else float("nan")
    print("%-40s %12.1f %10.3f" % (name, bps / 1e6, ratio))
PY

# LZW against compress/uncompress.
echo
bash bench/compress_peer.sh "$build"

# Colour reduction against ImageMagick's -remap: quality and speed.
echo
bash bench/reduce_peer.sh "$build"
