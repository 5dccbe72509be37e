#!/usr/bin/env bash
# Makes the fixtures of the orientation tests: one picture of 11 x 5
# pixels (every pixel a colour of its own) stored turned or mirrored for
# each of the eight orientations, with the orientation written into the
# file's EXIF block (JPEG, PNG, WebP) or Orientation tag (TIFF, also JPEG
# compressed) by exiftool, and beside each file FILE.want.png, ImageMagick's
# decode after -auto-orient: the pixels the readers are compared with.
# ImageMagick turns JPEG and TIFF files upright and shows PNG and WebP
# files as stored, whatever their EXIF block says; the fixtures record
# that. Run from this folder; needs imagemagick, exiftool
# (libimage-exiftool-perl) and libtiff's tiffcp and tiffset (libtiff-tools).
set -euo pipefail
rm -f ./*.jpg ./*.tif ./*.png ./*.webp
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
convert=/usr/bin/convert
python3 - "$work/upright.ppm" <<'PY'
import sys
w, h = 11, 5
data = bytearray()
for y in range(h):
    for x in range(w):
        data += bytes((x * 23, y * 60, 255 - x * 11 - y * 20))
open(sys.argv[1], "wb").write(b"P6\n%d %d\n255\n" % (w, h) + data)
PY
# The operation that stores the upright picture so that orientation N shows
# it upright again (the inverse of the turn N asks for).
stored=("" "" "-flop" "-rotate 180" "-flip" "-transpose" "-rotate -90" "-transverse" "-rotate 90")
tag() { exiftool -q -q -overwrite_original -Orientation#="$2" "$1"; }
expect() { $convert "$1" -auto-orient -strip -depth 8 -define png:color-type=6 "$1.want.png"; }
for n in 1 2 3 4 5 6 7 8; do
  # shellcheck disable=SC2086 # the operation is words
  $convert "$work/upright.ppm" ${stored[$n]} "$work/stored$n.ppm"
  $convert "$work/stored$n.ppm" -quality 100 -sampling-factor 1x1 "jpeg_orientation$n.jpg"
  $convert "$work/stored$n.ppm" -compress lzw "tiff_orientation$n.tif"
  tag "jpeg_orientation$n.jpg" "$n"
  tag "tiff_orientation$n.tif" "$n"
  expect "jpeg_orientation$n.jpg"
  expect "tiff_orientation$n.tif"
done
# TIFF pictures libtiff reads through its RGBA interface (JPEG compressed,
# YCbCr) with the orientations that interface only mirrors. ImageMagick
# turns these twice (its reading mirrors them, then -auto-orient turns
# them); their expectation is the stored pixels, read with the tag set to
# 1, turned by ImageMagick's own operations.
turned=("" "" "-flop" "-rotate 180" "-flip" "-transpose" "-rotate 90" "-transverse" "-rotate -90")
for n in 5 6 7 8; do
  tiffcp -c jpeg:100 "tiff_orientation$n.tif" "tiff_jpeg_orientation$n.tif"
  cp "tiff_jpeg_orientation$n.tif" "$work/flat.tif"
  tiffset -s 274 1 "$work/flat.tif"
  # shellcheck disable=SC2086 # the operation is words
  $convert "$work/flat.tif" ${turned[$n]} -strip -depth 8 -define png:color-type=6 "tiff_jpeg_orientation$n.tif.want.png"
done
# PNG's eXIf chunk and WebP's EXIF chunk: shown as stored.
for n in 6 8; do
  $convert "$work/stored$n.ppm" "png_orientation$n.png"
  tag "png_orientation$n.png" "$n"
  expect "png_orientation$n.png"
  $convert "$work/stored$n.ppm" -define webp:lossless=true "webp_orientation$n.webp"
  tag "webp_orientation$n.webp" "$n"
  expect "webp_orientation$n.webp"
done
