#!/bin/sh
# Colour reduction against ImageMagick: quality and speed, side by side.
#
#   bench/reduce_peer.sh BUILD_DIR
#
# Photos: ImageMagick's built-in "rose:" and "granite:", the cat of
# resources/sample.png, and two board photos of the Rust documentation
# (embedded-book assets f3.jpg and verify.jpeg; skipped when absent). Each is
# reduced to the system's 16 colours and to black and white by
# `convert IN -dither FloydSteinberg -remap PALETTE OUT` and by our engine
# (kp_reduce_cli, Floyd-Steinberg, Atkinson, ordered). Quality: the mean
# CIELAB difference (CIE 1976) to the photo after a Gaussian blur of sigma
# 1.5 pixels, blurring light values (first figure) and sRGB bytes (second);
# lower is better. Speed: hyperfine, whole commands on PPM files in and out,
# medians and their ratio.
set -eu
build=${1:-build}
cli="$build/kp_reduce_cli"
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

docs=/root/.rustup/toolchains/stable-x86_64-unknown-linux-gnu/share/doc/rust/html/embedded-book/assets
convert rose: "$work/rose.ppm"
convert granite: "$work/granite.ppm"
convert "$root/resources/sample.png" -alpha off "$work/cat.ppm"
for f in f3.jpg verify.jpeg; do
    if [ -f "$docs/$f" ]; then convert "$docs/$f" "$work/${f%.*}.ppm"; fi
done

# The palettes as pictures for -remap: the system's 16 colours, and black
# and white.
colours="#000000 #FF0000 #000080 #FF00FF #008000 #545454 #0000FF #0080FF
#804000 #FF8000 #A8A8A8 #FF8080 #00FF00 #FFFF00 #00FFFF #FFFFFF"
set --
for c in $colours; do set -- "$@" "xc:$c"; done
convert -size 1x1 "$@" +append "$work/palette16.png"
convert -size 1x1 xc:black xc:white +append "$work/palettemono.png"

printf '%-8s %-5s %-22s %-22s %-22s %-22s\n' photo pal "ImageMagick FS" "ours FS" "ours Atkinson" "ours ordered"
for src in "$work"/*.ppm; do
    name=$(basename "$src" .ppm)
    for pal in 16 mono; do
        convert "$src" -dither FloydSteinberg -remap "$work/palette$pal.png" "$work/$name-$pal-im.ppm"
        line=$("$cli" delta "$src" "$work/$name-$pal-im.ppm")
        row=$(printf '%-22s' "$line")
        for m in fs atkinson ordered; do
            "$cli" reduce "$src" "$work/$name-$pal-$m.ppm" "$pal" "$m"
            line=$("$cli" delta "$src" "$work/$name-$pal-$m.ppm")
            row="$row $(printf '%-22s' "$line")"
        done
        printf '%-8s %-5s %s\n' "$name" "$pal" "$row"
    done
done

big="$work/f3.ppm"
[ -f "$big" ] || big="$work/cat.ppm"
echo
echo "Speed on $(basename "$big") (whole commands, PPM in and out; medians):"
for pal in 16 mono; do
    hyperfine -N --warmup 3 --min-runs 20 --style none --export-json "$work/speed.json" \
        -n "ImageMagick FS $pal" "convert $big -dither FloydSteinberg -remap $work/palette$pal.png $work/speed-im.ppm" \
        -n "ours FS $pal" "$cli reduce $big $work/speed-ours.ppm $pal fs" >/dev/null
    python3 - "$work/speed.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
peer, ours = runs[0]["median"], runs[1]["median"]
for r in runs:
    print("  %-20s median %8.1f ms" % (r["command"], r["median"] * 1000))
print("  ImageMagick / ours: %.2f" % (peer / ours))
PY
done
