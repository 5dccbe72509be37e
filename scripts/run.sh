#!/usr/bin/env bash
# Starts the workbench: on the desktop when a display is there, otherwise a
# batch run on a picture shipped in resources/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/rasterbench ]; then
  echo "run: build/rasterbench has not been built yet"
  exit 1
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/rasterbench "$@"
fi
out="${RUN_OUTPUT:-build/run-output}"
mkdir -p "$out"
echo "run: no display; running the batch mode, snapshots go to $out"
build/rasterbench --headless \
  --open resources/sample.png \
  --menu "Komprimieren/Optimieren" \
  --menu "Grafik/Grafik Analysieren" \
  --screen "$out/screen.txt" --snapshot "$out"
cat "$out/screen.txt"
