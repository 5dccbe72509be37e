#!/usr/bin/env bash
# Imports a 4096 x 4096 PNG, JPEG, TIFF (LZW) and PSD (run-length) into an
# aRGB graphic (kp_import_cli)
# beside ImageMagick decoding the same files to raw RGBA (`convert FILE
# rgba:-`), both writing all pixel bytes to /dev/null, in one hyperfine run.
# picture_cmyk.jpg (only when named in FILES) is the picture as a CMYK JPEG
# with Ghostscript's CMYK profile, which both convert to sRGB through the
# profile (ImageMagick told so with -profile and Ghostscript's sRGB).
# FILES may also name picture.tga, picture.pcx, picture.sgi and picture.ras.
# Usage: [RUNS=n] [FILES="picture.tif ..."] bash bench/import_peer.sh [build dir]   (default build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-bench}"
cli="$build/kp_import_cli"
[ -x "$cli" ] || { echo "build $cli first (cmake --build $build --target kp_import_cli)"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A plasma fractal with a seed: smooth areas, edges and fine noise, like a
# photograph, reproducible from run to run.
convert -seed 4711 -size 4096x4096 plasma:fractal -blur 0x1 "$work/base.ppm"
convert "$work/base.ppm" -quality 92 "$work/picture.jpg"
convert "$work/base.ppm" -define png:compression-level=6 "$work/picture.png"
convert "$work/base.ppm" -compress lzw "$work/picture.tif"
convert "$work/base.ppm" -compress rle "$work/picture.psd"
icc=/usr/share/color/icc/ghostscript
case " ${FILES:-} " in *" picture_cmyk.jpg "*)
  convert "$work/base.ppm" -profile "$icc/srgb.icc" -profile "$icc/ps_cmyk.icc" -quality 92 "$work/picture_cmyk.jpg" ;;
esac
# The classic formats, only when named in FILES: run-length Targa, PCX
# (24 bits in three planes), SGI (run-length) and Sun raster (run-length),
# all written by ImageMagick.
for f in ${FILES:-}; do
  case "$f" in
    picture.tga) convert "$work/base.ppm" -compress rle "$work/$f" ;;
    picture.pcx) convert "$work/base.ppm" "$work/$f" ;;
    picture.sgi) convert "$work/base.ppm" -compress rle "sgi:$work/$f" ;;
    picture.ras) convert "$work/base.ppm" -compress rle "sun:$work/$f" ;;
  esac
done
ls -l "$work"/picture.*
for f in ${FILES:-picture.png picture.jpg picture.tif picture.psd}; do
  profile="" named=""
  if [ "$f" = picture_cmyk.jpg ]; then profile="-profile $icc/srgb.icc" named="-profile srgb.icc "; fi
  hyperfine --warmup 1 --runs "${RUNS:-10}" --export-markdown "$work/$f.md" --export-json "$work/$f.json" \
    -n "kp_import_cli $f" "$cli $work/$f --out > /dev/null" \
    -n "convert $f ${named}rgba:-" "convert $work/$f[0] $profile rgba:- > /dev/null"
  cat "$work/$f.md"
  # Median wall time, and the processor times (means, as hyperfine keeps
  # them): on a shared machine the wall time swings with the load, the
  # processor times much less.
  python3 - "$work/$f.json" <<'PY'
import json, statistics, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("%-28s median wall %7.3f s   mean user %6.3f s   mean system %6.3f s" % (
        r["command"], statistics.median(r["times"]), r["user"], r["system"]))
PY
done
