#!/usr/bin/env bash
# Makes the fixtures of the GIF, WebP, HEIC, AVIF and JPEG XL readers:
# small files written by ImageMagick (convert), libheif's heif-enc and
# libjxl's cjxl, each with NAME.png beside it, the outside decoder's decode
# of the file (8 bits, straight alpha): ImageMagick's for GIF and WebP (the
# first frame of an animation composed on its canvas), heif-convert's for
# HEIC and AVIF, djxl's for JPEG XL. Run from this folder; needs the packages of
# scripts/install-deps.sh.
set -euo pipefail
rm -f *.gif *.webp *.heic *.avif *.jxl *.png
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A 24 x 16 picture: smooth colour ramps, alpha falling across the right
# half; and a second frame for the animations.
python3 - "$work" <<'PY'
import sys
w, h = 24, 16
def write(name, f):
    px = bytearray()
    for y in range(h):
        for x in range(w):
            px += bytes(f(x, y))
    hdr = "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (w, h)
    open(sys.argv[1] + "/" + name, "wb").write(hdr.encode() + px)
write("base.pam", lambda x, y: [x * 10, y * 15, 255 - x * 5 - y * 4, 255 if x < 12 else 255 - (x - 12) * 20])
write("opaque.pam", lambda x, y: [x * 10, y * 15, 255 - x * 5 - y * 4, 255])
write("second.pam", lambda x, y: [255 - x * 10, 40, y * 15, 255])
PY
cd "$work"
back="$OLDPWD"
convert base.pam base.png
convert opaque.pam opaque.png
convert second.pam second.png
# GIF: 87a opaque, 89a with a transparent index, interlaced, a 2-colour
# map, and an animation whose first frame is smaller than its screen and
# placed at an offset.
convert opaque.png -colors 64 GIF87:"$back/gif87_opaque.gif"
convert base.png -colors 64 "$back/gif_transparent.gif"
convert opaque.png -colors 128 -interlace GIF "$back/gif_interlaced.gif"
convert opaque.png -monochrome "$back/gif_two_colours.gif"
convert -dispose none -delay 10 \( second.png -crop 10x8+0+0 +repage -set page 24x16+5+4 \) \
        \( opaque.png -set page 24x16+0+0 \) -colors 64 "$back/gif_animated_offset.gif"
# WebP: lossy, lossy with alpha, lossless with alpha, and an animation.
convert opaque.png -quality 80 "$back/webp_lossy.webp"
convert base.png -quality 80 "$back/webp_lossy_alpha.webp"
convert base.png -define webp:lossless=true "$back/webp_lossless_alpha.webp"
convert -delay 10 base.png second.png "$back/webp_animated.webp"
# HEIC and AVIF through libheif's encoder: opaque, with alpha, lossless.
heif-enc -q 80 -o "$back/heic_opaque.heic" opaque.png >/dev/null
heif-enc -q 80 -o "$back/heic_alpha.heic" base.png >/dev/null
heif-enc -A -q 80 -o "$back/avif_opaque.avif" opaque.png >/dev/null
heif-enc -A -q 80 -o "$back/avif_alpha.avif" base.png >/dev/null
# JPEG XL: lossless with alpha, lossy opaque.
cjxl -d 0 base.png "$back/jxl_lossless_alpha.jxl" >/dev/null 2>&1
cjxl -d 1 opaque.png "$back/jxl_lossy.jxl" >/dev/null 2>&1
cd "$back"
for f in *.gif *.webp; do
  convert "$f" -coalesce -delete 1--1 -depth 8 -define png:color-type=6 -strip "PNG32:${f%.*}.png"
done
# ImageMagick 6.9 drops the alpha of HEIC and AVIF files: libheif's own
# heif-convert decodes those.
for f in *.heic *.avif; do
  heif-convert "$f" "$work/out.png" >/dev/null
  convert "$work/out.png" -depth 8 -strip "PNG32:${f%.*}.png"
done
for f in *.jxl; do
  djxl "$f" "$work/out.png" >/dev/null 2>&1
  convert "$work/out.png" -depth 8 -strip "PNG32:${f%.*}.png"
done
