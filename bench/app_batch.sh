#!/usr/bin/env bash
# Whole batch runs of the converter on a natural 1280 x 1280 picture: open
# the PNG, "Optimieren" (every compression of all three graphics), save the
# 16-colour graphic's winner as a graphic file. ImageMagick's convert of the
# same PNG to PNG runs beside it as the peer (decode, encode, write).
#
#   bash bench/app_batch.sh            (RASTERBENCH=path overrides build/rasterbench)
#
# The picture is resources/sample.png (a photograph, 451 x 300) scaled up to
# 1280 pixels high and cut to 1280 x 1280 in the middle.
set -euo pipefail
cd "$(dirname "$0")/.."
exe="${RASTERBENCH:-build/rasterbench}"
if [ ! -x "$exe" ]; then
  echo "app_batch: $exe has not been built yet"
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
convert resources/sample.png -resize x1280 -gravity center -crop 1280x1280+0+0 +repage "$work/natural.png"
identify "$work/natural.png"
runs="${RUNS:-5}"
hyperfine --warmup 1 --runs "$runs" --export-json "$work/results.json" \
  -n "rasterbench batch: open PNG, Optimieren, save" \
  "$exe --headless --open $work/natural.png --menu Komprimieren/Optimieren --answer $work/out.gr --menu 'Ablage/Grafik sichern unter…' >/dev/null" \
  -n "rasterbench batch: open PNG only" \
  "$exe --headless --open $work/natural.png >/dev/null" \
  -n "ImageMagick convert PNG to PNG" \
  "convert $work/natural.png $work/out.png"
python3 - "$work/results.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
peer = results[-1]["median"]
print()
print("median wall time (user time), ratio to the peer's median:")
for r in results:
    print(f"  {r['command']}: {r['median']:.3f} s (user {r['user']:.3f} s), x{r['median'] / peer:.2f}")
PY
"$exe" --headless --open "$work/natural.png" --menu Komprimieren/Optimieren --screen "$work/screen.txt" >/dev/null
echo
echo "Window 0 after Optimieren:"
cat "$work/screen.txt"
