#!/usr/bin/env bash
# Remakes the built-in fonts resources/MenloRegular 16x32.font and
# resources/MenloBold 16x32.font from DejaVu Sans Mono (fonts-dejavu-core).
# An optional argument names a PNG sheet of all glyphs to look them over.
set -euo pipefail
cd "$(dirname "$0")/.."
faces=/usr/share/fonts/truetype/dejavu
cmake -S . -B build-fontgen -G Ninja -DKP_WITH_DESKTOP=OFF -DKP_WITH_TESTS=OFF -DKP_WITH_BENCH=OFF -DKP_WITH_FONTGEN=ON >/dev/null
cmake --build build-fontgen --target fontgen
QT_QPA_PLATFORM=offscreen build-fontgen/fontgen "$faces/DejaVuSansMono.ttf" "$faces/DejaVuSansMono-Bold.ttf" resources "$@"
