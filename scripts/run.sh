#!/usr/bin/env bash
# Starts the workbench: on the desktop when a display is there, otherwise a
# batch run on a picture shipped in resources/ (convert it, "Optimieren",
# "Grafik Analysieren"), printing window 0's text and writing the window
# pictures to a folder.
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
echo "run: no display; running the batch mode on resources/sample.png"
build/rasterbench --headless \
  --open resources/sample.png \
  --menu "Komprimieren/Optimieren" \
  --menu "Informationen/Grafik Analysieren" \
  --screen "$out/screen.txt" --snapshot "$out"
echo "run: window 0 reads:"
cat "$out/screen.txt"
echo "run: the window pictures are in $out (window-0.png ... window-3.png)"
