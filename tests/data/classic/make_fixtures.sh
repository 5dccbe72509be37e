#!/usr/bin/env bash
# Makes the fixtures of the classic PC and retro picture readers: small
# Targa, PCX, ICO, CUR, QOI, Sun raster, SGI, IFF ILBM and MacPaint files
# written by ImageMagick (convert) and netpbm, each with NAME.png beside it,
# the outside decoder's reading of the file (8 bits, straight alpha): the
# pixels the readers are compared with. ImageMagick decodes what it reads;
# the formats it does not read (QOI, ILBM, MacPaint) are decoded by
# netpbm's qoitopam, ilbmtoppm and macptopbm. Run from this folder; needs
# the packages of scripts/install-deps.sh (imagemagick, netpbm).
set -euo pipefail
rm -f ./*.tga ./*.pcx ./*.ico ./*.cur ./*.qoi ./*.ras ./*.sgi ./*.iff ./*.mac ./*.png
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
convert=/usr/bin/convert
# Three pictures of 27 x 13 pixels, each with flat stretches (runs for the
# run-length coders) beside a ramp (literal stretches):
# - full: 3 band colours and a ramp of 234 other colours (fits 256 colours);
# - sixteen: 16 colours at most; two: black and white;
# and full.pam, the full picture with alpha falling from left to right.
python3 - "$work" <<'PY'
import sys
w, h = 27, 13
bands = [(200, 30, 40), (20, 160, 60), (30, 40, 220)]
def full(x, y):
    if x < 9: return bands[(y // 5) % 3]
    return ((x - 9) * 12, y * 19, (x * 7 + y * 23) % 256)
sixteen = [(0, 0, 0), (255, 255, 255), (200, 30, 40), (20, 160, 60), (30, 40, 220), (240, 220, 0), (0, 200, 220),
           (220, 0, 200), (128, 128, 128), (90, 60, 30), (250, 140, 10), (100, 0, 160), (160, 240, 160),
           (60, 60, 60), (200, 200, 200), (10, 80, 90)]
def write(name, pixel, alpha=None):
    depth = 3 if alpha is None else 4
    kind = "RGB" if alpha is None else "RGB_ALPHA"
    data = bytearray()
    for y in range(h):
        for x in range(w):
            data += bytes(pixel(x, y))
            if alpha is not None: data.append(alpha(x, y))
    hdr = "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n" % (w, h, depth, kind)
    open(sys.argv[1] + "/" + name, "wb").write(hdr.encode() + data)
write("full.ppm.pam", full)
write("full.pam", full, lambda x, y: 255 - x * 8)
write("sixteen.pam", lambda x, y: sixteen[0 if x < 6 else (x // 2 + y) % 16])
write("two.pam", lambda x, y: (0, 0, 0) if (x < 10) or ((x + y) % 3 == 0) else (255, 255, 255))
PY
for n in full.ppm sixteen two; do pamtopnm < "$work/$n.pam" > "$work/$n.pnm"; done
mv "$work/full.ppm.pnm" "$work/full.ppm"
f="$work/full.ppm"; a="$work/full.pam"; s="$work/sixteen.pnm"; t="$work/two.pnm"
ppmtopgm "$f" > "$work/grey.pgm"; g="$work/grey.pgm"
pgmtopbm -threshold "$g" > "$work/mono.pbm" 2>/dev/null

# Targa: ImageMagick's true colour, grey and colour-mapped, run-length and
# plain, with alpha; netpbm's (pamtotga) of each kind; a 16-bit file.
$convert "$f" -compress RLE tga_im_rgb24_rle.tga
$convert "$f" -compress none tga_im_rgb24.tga
$convert "$a" -compress RLE tga_im_rgba32_rle.tga
$convert "$a" -compress none tga_im_rgba32.tga
$convert "$g" -compress RLE tga_im_grey8_rle.tga
$convert "$f" -type palette -compress none tga_im_mapped8.tga
$convert "$f" -type palette -compress RLE tga_im_mapped8_rle.tga
pamtotga -rgb "$f" > tga_netpbm_rgb24_rle.tga
pamtotga -rgb -norle "$f" > tga_netpbm_rgb24.tga
pamtotga -cmap "$f" > tga_netpbm_mapped8_rle.tga
pamtotga -cmap16 -norle "$s" > tga_netpbm_mapped16.tga
pamtotga -mono "$g" > tga_netpbm_grey8_rle.tga
pamtotga "$a" > tga_netpbm_rgba32_rle.tga
$convert "$f" -depth 5 -compress none tga_im_rgb16.tga 2>/dev/null || true

# PC Paintbrush: ImageMagick's 24 bits and 256 colours and 1 bit;
# netpbm's 24 bits, 256 colours, 16 colours in 4 planes, 16 colours
# packed 4 bits in one plane, 4 colours in 2 planes and packed 2 bits,
# black and white.
$convert "$f" pcx_im_rgb24.pcx
$convert "$f" -type palette pcx_im_palette8.pcx
$convert "$t" -monochrome pcx_im_mono.pcx
ppmtopcx -24bit "$f" > pcx_netpbm_rgb24.pcx 2>/dev/null
ppmtopcx -8bit "$f" > pcx_netpbm_palette8.pcx 2>/dev/null
ppmtopcx "$s" > pcx_netpbm_planes4.pcx 2>/dev/null
ppmtopcx -packed "$s" > pcx_netpbm_packed4.pcx 2>/dev/null
pnmquant 4 "$s" 2>/dev/null > "$work/four.ppm"
ppmtopcx -planes=2 "$work/four.ppm" > pcx_netpbm_planes2.pcx 2>/dev/null
ppmtopcx -packed "$work/four.ppm" > pcx_netpbm_packed2.pcx 2>/dev/null
ppmtopcx "$t" > pcx_netpbm_mono.pcx 2>/dev/null

# Icons and cursors: ImageMagick's icon of four sizes (16, 24, 27 x 13 and
# 48, the largest read), netpbm's icon of one 32-bit image and the same
# with its largest image stored as PNG; ImageMagick's cursor.
$convert "$a" \( +clone -resize 16x16! \) \( +clone -resize 48x48! \) \( +clone -resize 24x24! \) ico_im_sizes.ico
pamtowinicon < "$a" > ico_netpbm_rgba32.ico 2>/dev/null
pamtowinicon -pngthreshold=1 < "$a" > ico_netpbm_png.ico 2>/dev/null
$convert "$s" -type palette ico_im_palette.ico
$convert "$a" cur:cur_im_rgba32.cur

# QOI: netpbm's RGB and RGB with alpha.
pamtoqoi < "$f" > qoi_netpbm_rgb.qoi
pamtoqoi < "$a" > qoi_netpbm_rgba.qoi

# Sun raster: ImageMagick's 24 bits, colour-mapped 8 bits, 1 bit, 32 bits
# with alpha; netpbm's plain and run-length.
$convert "$f" sun:sun_im_rgb24.ras
$convert "$f" -type palette sun:sun_im_mapped8.ras
$convert "$t" -monochrome sun:sun_im_mono.ras
$convert "$a" sun:sun_im_rgba32.ras
pnmtorast -standard "$f" > sun_netpbm_rgb24.ras 2>/dev/null
pnmtorast -rle "$f" > sun_netpbm_rgb24_rle.ras 2>/dev/null
pnmtorast -rle "$s" > sun_netpbm_mapped8_rle.ras 2>/dev/null
pnmtorast "$g" > sun_netpbm_grey8.ras 2>/dev/null

# SGI: ImageMagick's RGB, RGB and alpha, grey, 16 bits, run-length;
# netpbm's verbatim and run-length.
$convert "$f" -compress RLE sgi:sgi_im_rgb_rle.sgi
$convert "$f" -compress none sgi:sgi_im_rgb.sgi
$convert "$a" -compress RLE sgi:sgi_im_rgba_rle.sgi
$convert "$g" -compress RLE sgi:sgi_im_grey_rle.sgi
$convert "$f" -depth 16 -compress none sgi:sgi_im_rgb16.sgi
$convert "$a" -depth 16 -compress RLE sgi:sgi_im_rgba16_rle.sgi
pnmtosgi -verbatim "$f" > sgi_netpbm_rgb.sgi
pnmtosgi -rle "$f" > sgi_netpbm_rgb_rle.sgi
pnmtosgi -rle "$g" > sgi_netpbm_grey_rle.sgi

# IFF ILBM: netpbm's colour-mapped (8 and 4 planes), HAM6, HAM8, 24-bit,
# uncompressed and ByteRun1, and a mask plane.
ppmtoilbm "$f" > ilbm_netpbm_planes8.iff 2>/dev/null
ppmtoilbm "$s" > ilbm_netpbm_planes4.iff 2>/dev/null
ppmtoilbm -nocompress "$s" > ilbm_netpbm_planes4_raw.iff 2>/dev/null
ppmtoilbm "$t" > ilbm_netpbm_planes1.iff 2>/dev/null
ppmtoilbm -hamforce -ham6 "$f" > ilbm_netpbm_ham6.iff 2>/dev/null
ppmtoilbm -hamforce -ham8 "$f" > ilbm_netpbm_ham8.iff 2>/dev/null
ppmtoilbm -24force "$f" > ilbm_netpbm_deep24.iff 2>/dev/null

# MacPaint: netpbm's (576 x 720, the picture at the top left).
pnmpad -right 549 -bottom 707 -white "$work/mono.pbm" > "$work/page.pbm" 2>/dev/null || pnmpad -r 549 -b 707 -white "$work/mono.pbm" > "$work/page.pbm"
pbmtomacp "$work/page.pbm" > macpaint_netpbm.mac

# Expectations. ImageMagick reads a Targa file's rows as stored and
# records where its origin is; -auto-orient puts them where the origin
# says (its own Targa files then come out upside down, as netpbm's tgatoppm
# reads them too: it writes the rows from the top under a descriptor that
# says from the bottom).
png() { $convert "$1" -auto-orient -strip -depth 8 -define png:color-type=6 "$2"; }
for x in ./*.tga ./*.pcx ./*.ras ./*.sgi; do png "$x" "${x%.*}.png"; done
# ImageMagick misreads two kinds that netpbm's own readers read as the
# picture written: netpbm's black and white PCX (every pixel inverted: it
# takes the header's two colours the other way round) and netpbm's Sun
# files of odd width whose data ends in a run (the last 12 pixels of the
# last row white or black). Their expectation is netpbm's reading.
netpbm() { "$1" < "$2" 2>/dev/null | $convert - -strip -depth 8 -define png:color-type=6 "${2%.*}.png"; }
netpbm pcxtoppm pcx_netpbm_mono.pcx
for x in ./sun_netpbm_*.ras; do netpbm rasttopnm "$x"; done
# Icons: the largest image (ImageMagick numbers them as stored).
for x in ./*.ico ./*.cur; do
  best="$(identify -format '%[fx:w*h] %p\n' "$x" | sort -n -s -k1,1 | tail -1 | cut -d' ' -f2)"
  png "$x[$best]" "${x%.*}.png"
done
for x in ./*.qoi; do qoitopam < "$x" > "$work/q.pam"; png "$work/q.pam" "${x%.*}.png"; done
for x in ./*.iff; do ilbmtoppm < "$x" > "$work/i.ppm" 2>/dev/null; png "$work/i.ppm" "${x%.*}.png"; done
for x in ./*.mac; do macptopbm < "$x" > "$work/m.pbm"; png "$work/m.pbm" "${x%.*}.png"; done
