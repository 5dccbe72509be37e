#!/usr/bin/env bash
# Makes the reader fixtures: small TIFF, PSD and BMP files written by
# ImageMagick (convert), libtiff's tiffcp and netpbm, each with NAME.png
# beside it, ImageMagick's own decode of the file (8 bits, straight alpha),
# the pixels the readers are compared with. Run from this folder; needs the
# packages of scripts/install-deps.sh plus libtiff-tools, netpbm and
# liblcms2-utils (jpgicc, tificc).
set -euo pipefail
rm -f *.tif *.psd *.bmp *.pam *.png
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A 7 x 5 picture: red across, green down, blue a mix, alpha falling
# across (255 down to 15): every pixel a different colour.
python3 - "$work" <<'PY'
import sys
w, h = 7, 5
rgba = bytearray()
for y in range(h):
    for x in range(w):
        rgba += bytes([x * 40, y * 60, (x * 23 + y * 51) % 256, 255 - x * 40])
hdr = "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (w, h)
open(sys.argv[1] + "/base.pam", "wb").write(hdr.encode() + rgba)
rgb = bytearray()
for i in range(0, len(rgba), 4): rgb += rgba[i:i + 3]
open(sys.argv[1] + "/base.ppm", "wb").write(b"P6\n%d %d\n255\n" % (w, h) + rgb)
# The same picture blended over white, as Photoshop stores the composite of
# a transparent picture; ImageMagick's PSD writer stores what it is given
# and its reader undoes the blend, so PSD files written from this hold the
# picture the way Photoshop would.
blended = bytearray(rgba)
for i in range(0, len(blended), 4):
    a = blended[i + 3]
    for k in range(3): blended[i + k] = (blended[i + k] * a + 255 * (255 - a) + 127) // 255
open(sys.argv[1] + "/blended.pam", "wb").write(hdr.encode() + blended)
# A grey picture with the same alpha, straight and blended over white.
ghdr = hdr.replace("DEPTH 4", "DEPTH 2").replace("RGB_ALPHA", "GRAYSCALE_ALPHA")
grey, greyblended = bytearray(), bytearray()
for i in range(0, len(rgba), 4):
    v, a = (rgba[i] + rgba[i + 1] + rgba[i + 2]) // 3, rgba[i + 3]
    grey += bytes([v, a])
    greyblended += bytes([(v * a + 255 * (255 - a) + 127) // 255, a])
open(sys.argv[1] + "/grey.pam", "wb").write(ghdr.encode() + grey)
open(sys.argv[1] + "/greyblended.pam", "wb").write(ghdr.encode() + greyblended)
PY
b="$work/base.ppm"; a="$work/base.pam"; m="$work/blended.pam"; g="$work/grey.pam"; gm="$work/greyblended.pam"
# ImageMagick reports a harmless complaint about the predictor tag for
# floating-point files; the file is written all the same.
im() { local out="$1"; shift; convert "$@" "$out" 2>/dev/null || [ -s "$out" ]; }
# TIFF
im tif_rgb8_none.tif "$b" -compress none
im tif_rgb8_lzw_planar.tif "$b" -compress lzw -interlace plane
im tif_rgb8_zip_predictor.tif "$b" -compress zip -define tiff:predictor=2
im tif_rgb16_planar.tif "$b" -depth 16 -interlace plane -compress lzw
im tif_rgb10.tif "$b" -depth 10 -compress none
im tif_rgb12_planar.tif "$b" -depth 12 -interlace plane -compress none
im tif_rgb24.tif "$b" -depth 24 -compress none
im tif_rgb32.tif "$b" -depth 32 -compress none
im tif_rgba8.tif "$a"
im tif_rgba16_planar.tif "$a" -depth 16 -interlace plane
im tif_rgba8_associated.tif "$a" -define tiff:alpha=associated
for d in 1 2 4 6 8 10 12 14 16 24 32; do im tif_grey$d.tif "$b" -colorspace gray -depth $d -compress none; done
im tif_greya8.tif "$a" -colorspace gray
ppmtopgm "$b" | pnmtotiff -miniswhite > tif_miniswhite8.tif 2>/dev/null
im tif_palette8.tif "$b" -type palette
im tif_palette4.tif "$b" -colors 12 -type palette -depth 4
im tif_cmyk8.tif "$b" -colorspace cmyk
im tif_cmyk16_planar.tif "$b" -colorspace cmyk -depth 16 -interlace plane
im tif_float32.tif "$b" -define quantum:format=floating-point -depth 32 -compress none
im tif_float64.tif "$b" -define quantum:format=floating-point -depth 64 -compress none
im tif_greyfloat32.tif "$b" -colorspace gray -define quantum:format=floating-point -depth 32 -compress none
# CIE Lab as ImageMagick writes it (white point D65): a grey ramp at 8 bits
# and the picture at 16 bits.
convert -size 256x1 gradient:black-white -colorspace Lab -depth 8 -compress none tif_lab8_ramp.tif
im tif_lab16.tif "$b" -colorspace Lab -depth 16 -compress none
tiffcp -c jpeg:90 -r 16 tif_rgb8_none.tif tif_ycbcr_jpeg.tif
tiffcp -t -w 16 -l 16 tif_rgb8_none.tif tif_rgb8_tiled.tif
tiffcp -t -w 16 -l 16 -p separate -c lzw tif_rgb8_none.tif tif_rgb8_tiled_planar.tif
tiffcp -c lzw tif_rgb8_none.tif tif_grey8.tif tif_multipage.tif
# PSD
im psd_rgb8_rle.psd "$b"
im psd_rgb8_raw.psd "$b" -compress none
im psd_rgba8.psd "$m"
im psd_rgb16.psd "$b" -depth 16
im psd_rgba16.psd "$m" -depth 16
im psd_grey8.psd "$b" -colorspace gray
im psd_grey16.psd "$b" -colorspace gray -depth 16
im psd_greya8.psd "$gm"
im psd_greya16.psd "$gm" -depth 16
im psd_cmyk8.psd "$b" -colorspace cmyk
im psd_cmyk16_raw.psd "$b" -colorspace cmyk -depth 16 -compress none
# ImageMagick cannot read its own indexed PSD back; the picture has 35
# colours, so the palette holds it exactly and the source is the expectation.
im psd_indexed.psd "$b" -type palette
im psd_bitmap.psd "$b" -threshold 50% -type bilevel
# BMP: the opaque bit-field layouts ImageMagick writes, and netpbm's plain
# BMP. (Its ARGB4444 and ARGB1555 files hold wrong pixels: not used.)
im bmp_rgb565.bmp "$b" -define bmp:subtype=RGB565
im bmp_rgb555.bmp "$b" -define bmp:subtype=RGB555
im bmp_rgba32.bmp "$a"
ppmtobmp "$b" > bmp_netpbm24.bmp 2>/dev/null
# PAM: netpbm's own (pamtopam, pngtopam -alphapam for transparency,
# pamdepth for 16 bits and an odd MAXVAL) and ImageMagick's.
pamtopam < "$b" > pam_rgb8.pam
ppmtopgm "$b" | pamtopam > pam_grey8.pam
ppmtopgm "$b" | pgmtopbm -threshold | pamtopam > pam_bw.pam
convert "$a" "$work/alpha.png"
pngtopam -alphapam "$work/alpha.png" > pam_rgba8.pam
convert "$g" "$work/greyalpha.png"
pngtopam -alphapam "$work/greyalpha.png" > pam_greya8.pam
pamdepth 65535 pam_rgba8.pam > pam_rgba16.pam
pamdepth 1000 pam_rgb8.pam > pam_rgb_maxval1000.pam
convert "$a" -depth 16 pam_imagemagick_rgba16.pam
# The expected pixels: ImageMagick's decode of each file (the first frame).
for f in *.tif *.psd *.bmp *.pam; do
  case "$f" in psd_indexed.psd|psd_greya*.psd|tif_rgb24.tif|tif_grey24.tif|tif_lab16.tif) continue ;; esac
  convert "$f[0]" -strip -depth 8 -define png:color-type=6 "${f%.*}.png"
done
# ImageMagick cannot read back its own indexed PSD nor its 24-bit TIFFs (it
# gives other pixels than it wrote): their expectation is the source.
convert "$b" -strip -depth 8 -define png:color-type=6 psd_indexed.png
convert "$b" -strip -depth 8 -define png:color-type=6 tif_rgb24.png
# ImageMagick undoes the blend over white of RGB composites but not of grey
# ones; Photoshop blends both, so the grey files' expectation is the source.
convert "$g" -strip -depth 8 -define png:color-type=6 psd_greya8.png
convert "$g" -strip -depth 8 -define png:color-type=6 psd_greya16.png
convert "$b" -colorspace gray -strip -depth 8 -define png:color-type=6 tif_grey24.png
# ImageMagick's decode of its 16-bit Lab is up to 14 levels off the picture
# it wrote; the expectation is worked out from the file's own samples by
# the CIE formulas: Lab under the file's D65 white to XYZ, XYZ to linear
# sRGB (whose white is D65 too), then sRGB's curve.
python3 - tif_lab16.tif "$work/lab16.ppm" "$(tiffdump tif_lab16.tif)" <<'PY'
import re, struct, sys
data, dump = open(sys.argv[1], "rb").read(), sys.argv[3]
at = int(re.search(r"StripOffsets \(273\) \w+ \(\d+\) 1<(\d+)>", dump).group(1))
w = int(re.search(r"ImageWidth \(256\) \w+ \(\d+\) 1<(\d+)>", dump).group(1))
h = int(re.search(r"ImageLength \(257\) \w+ \(\d+\) 1<(\d+)>", dump).group(1))
assert data[:2] == b"II" and "Compression (259) SHORT (3) 1<1>" in dump
white = (0.3127 / 0.329, 1.0, (1 - 0.3127 - 0.329) / 0.329)
def finv(t): return t ** 3 if t ** 3 > 216 / 24389 else (116 * t - 16) / (24389 / 27)
def encode(c):
    c = min(max(c, 0.0), 1.0)
    return round(255 * (12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055))
out = bytearray()
for i in range(w * h):
    L, a, b = struct.unpack("<3h", data[at + 6 * i:at + 6 * i + 6])
    fy = (L % 65536 * 100 / 65535 + 16) / 116
    X, Y, Z = (white[0] * finv(fy + a / 256 / 500), white[1] * finv(fy), white[2] * finv(fy - b / 256 / 200))
    out += bytes(encode(c) for c in (3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z,
                                     -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z,
                                     0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z))
open(sys.argv[2], "wb").write(b"P6\n%d %d\n255\n" % (w, h) + out)
PY
convert "$work/lab16.ppm" -strip -depth 8 -define png:color-type=6 tif_lab16.png
# The bit-field and odd-layout files of the BMP suite (tests/data/external),
# decoded by ImageMagick. Its decode of the 16-bit files with an alpha mask
# and of the masks 2-3-1, 3-10-3, 10-10-10-2, 6-17-5-4 and 8-12-8-4 is
# wrong (rgb16-231.bmp's black pixels come out red): those are left out.
mkdir -p bmpsuite
rm -f bmpsuite/*.png
for f in g/rgb16.bmp g/rgb16-565.bmp g/rgb16bfdef.bmp g/rgb32bf.bmp g/rgb32bfdef.bmp g/rgb32.bmp g/pal4rle.bmp \
         g/pal8rle.bmp g/pal8os2.bmp g/pal8topdown.bmp g/pal1bg.bmp \
         q/rgb32-111110.bmp q/rgb32-7187.bmp q/rgb32-xbgr.bmp q/rgba32h56.bmp \
         q/rgb32h52.bmp q/rgba32-1.bmp; do
  convert "../external/bmpsuite/$f" -strip -depth 8 -define png:color-type=6 "bmpsuite/$(basename "${f%.*}").png"
done
# PngSuite (tests/data/external), decoded by ImageMagick and brought to
# sRGB the way the file's gAMA chunk asks: ImageMagick reads the samples
# as stored, so each is taken to linear light by its gamma (-gamma G gives
# sample^(1/G)) and then encoded with the sRGB curve. The files with a cHRM
# chunk name sRGB's primaries, so the gamma is the whole conversion.
mkdir -p pngsuite
rm -f pngsuite/*.png
for f in ../external/pngsuite/png/[!x]*.png; do
  g="$(python3 - "$f" <<'PY'
import struct, sys
b = open(sys.argv[1], "rb").read()
at = 8
while at + 8 <= len(b):
    n, t = struct.unpack(">I", b[at:at + 4])[0], b[at + 4:at + 8]
    if t == b"gAMA": print("%.5f" % (struct.unpack(">I", b[at + 8:at + 12])[0] / 100000))
    at += 12 + n
PY
)"
  if [ -n "$g" ]; then
    convert "$f" -gamma "$g" -set colorspace RGB -colorspace sRGB -strip -depth 8 -define png:color-type=6 "pngsuite/$(basename "$f")"
  else
    convert "$f" -strip -depth 8 -define png:color-type=6 "pngsuite/$(basename "$f")"
  fi
done
# A PNG with an ICC profile (linear tone curves), converted to sRGB by
# ImageMagick through the sRGB profile Ghostscript installs.
mkdir -p png
convert ../picture_decode/icc_gamma1.png -profile /usr/share/color/icc/ghostscript/srgb.icc -strip -depth 8 \
  -define png:color-type=6 png/icc_gamma1.png
# A CMYK JPEG with an ICC profile (Ghostscript's small SWOP-like profile),
# as ImageMagick writes it (Adobe's inverted ink), and ImageMagick's
# conversion of it to sRGB.
mkdir -p jpeg profiled
convert -size 48x32 gradient:red-blue \( -size 48x32 gradient:yellow-black \) -compose multiply -composite \
  -profile /usr/share/color/icc/ghostscript/srgb.icc -profile /usr/share/color/icc/ghostscript/ps_cmyk.icc \
  -quality 95 jpeg/cmyk_icc.jpg
convert jpeg/cmyk_icc.jpg -profile /usr/share/color/icc/ghostscript/srgb.icc -strip -depth 8 \
  -define png:color-type=6 jpeg/cmyk_icc.png
# The same kind of picture as a YCCK JPEG written by Little CMS's jpgicc
# (liblcms2-utils) through Ghostscript's CMYK profile, and as CMYK TIFF and
# PSD files with that profile written by ImageMagick. Each is converted to
# sRGB through its profile twice: by ImageMagick (NAME.png) and by Little
# CMS's own tool at full precision (-c0: no precalculated table) into
# Ghostscript's sRGB, the destination ImageMagick is given
# (NAME_lcms.png; jpgicc at quality 100 for the JPEGs, tificc for the TIFF).
# The TIFF and PSD go to profiled/, whose files the folder test leaves alone.
srgbicc=/usr/share/color/icc/ghostscript/srgb.icc
cmykicc=/usr/share/color/icc/ghostscript/ps_cmyk.icc
convert -size 48x32 gradient:red-blue \( -size 48x32 gradient:yellow-black \) -compose multiply -composite \
  -quality 95 "$work/rgb.jpg"
jpgicc -q95 -e -o"$cmykicc" "$work/rgb.jpg" jpeg/ycck_jpgicc.jpg > /dev/null 2>&1
convert "$work/rgb.jpg" -profile "$srgbicc" -profile "$cmykicc" -compress lzw profiled/cmyk_tif.tif
convert "$work/rgb.jpg" -profile "$srgbicc" -profile "$cmykicc" profiled/cmyk_psd.psd
for f in jpeg/ycck_jpgicc.jpg profiled/cmyk_tif.tif profiled/cmyk_psd.psd; do
  convert "$f[0]" -profile "$srgbicc" -strip -depth 8 -define png:color-type=6 "${f%.*}.png"
done
for f in jpeg/cmyk_icc.jpg jpeg/ycck_jpgicc.jpg; do
  jpgicc -c0 -q100 -o"$srgbicc" "$f" "$work/lcms.jpg" > /dev/null 2>&1
  convert "$work/lcms.jpg" -strip -depth 8 -define png:color-type=6 "${f%.*}_lcms.png"
done
tificc -c0 -o"$srgbicc" profiled/cmyk_tif.tif "$work/lcms.tif" > /dev/null 2>&1
convert "$work/lcms.tif" -strip -depth 8 -define png:color-type=6 profiled/cmyk_tif_lcms.png
