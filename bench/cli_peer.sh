#!/usr/bin/env bash
# The start-up of the command line converter: `rasterbench convert` of a
# small PNG (32 x 32, from PngSuite) to .gr and to .bmp beside ImageMagick's
# convert of the same file to .bmp, in one hyperfine run, and the floor of
# either start-up (`--version`) beside that of the Qt shell
# (rasterbench-desktop --version), which shows what loading Qt would cost
# every run. The goal: at most 50 ms wall for the .gr.
# Usage: [RUNS=n] bash bench/cli_peer.sh [build dir]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
exe="$build/rasterbench"
[ -x "$exe" ] || { echo "build $exe first (cmake --build $build --target rasterbench)"; exit 1; }
# ImageMagick's own program: a convert earlier on PATH may be something else.
im=$(command -v convert-im6.q16 || command -v magick || command -v convert)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp tests/data/external/pngsuite/png/basn2c08.png "$work/small.png"
runs="${RUNS:-40}"
hyperfine -N --warmup 5 --runs "$runs" --export-markdown "$work/cli.md" --export-json "$work/cli.json" \
  -n "rasterbench convert small.png small.gr" "$exe convert $work/small.png $work/small.gr" \
  -n "rasterbench convert small.png small.bmp" "$exe convert $work/small.png $work/small.bmp" \
  -n "ImageMagick convert small.png small.bmp" "$im $work/small.png $work/small-im.bmp" \
  -n "rasterbench --version" "$exe --version" \
  -n "rasterbench-desktop --version (Qt loaded)" "$build/rasterbench-desktop --version"
cat "$work/cli.md"
# Medians, and the processor times (means, as hyperfine keeps them): on a
# shared machine the wall time swings with the load, the processor times
# much less.
python3 - "$work/cli.json" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
for r in results:
    print("%-44s median wall %6.1f ms   mean user %5.1f ms   mean system %5.1f ms" % (
        r["command"], 1000 * statistics.median(r["times"]), 1000 * r["user"], 1000 * r["system"]))
ours = statistics.median(results[0]["times"])
im = statistics.median(results[2]["times"])
print("convert to .gr: %.1f ms median, %.2f x ImageMagick's median" % (1000 * ours, ours / im))
PY
