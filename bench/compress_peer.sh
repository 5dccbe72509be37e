#!/usr/bin/env bash
# Times our LZW codec (kp_lzw_cli) against compress/uncompress (ncompress)
# on the codec benchmarks' pictures, as whole commands with hyperfine, and
# prints the medians and the ratios peer time / our time (above 1: ours is
# faster). Wall time suffers on a busy machine, so the mean CPU time (user
# + system) is printed beside it, and our peak memory (maximum resident
# set of the whole command, input and output included) per input byte.
# Usage: bash bench/compress_peer.sh [BUILD_DIR]   (default: build)
#   PEER_RUNS=n   timed runs of each command (default 7)
#   BIG=1         adds the 4096 x 4096 aRGB pictures (64 MiB each): the
#                 natural one and a flat cartoon drawn by ImageMagick
#                 (big_cartoon_argb), whose 1280 x 1280 counterpart
#                 compresses to a stream so short that process start-up
#                 decides its times; BIG_RUNS runs (default 2), no warm-up
#                 run
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${BUILD:-build}}"
for tool in kp_bench_inputs kp_lzw_cli; do
  if [ ! -x "$build/$tool" ]; then echo "compress_peer: $build/$tool missing (build with -DKP_WITH_BENCH=ON)"; exit 1; fi
done
command -v compress >/dev/null || { echo "compress_peer: compress (ncompress) not installed"; exit 1; }
command -v hyperfine >/dev/null || { echo "compress_peer: hyperfine not installed"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/kp_bench_inputs" "$work"
runs="${PEER_RUNS:-7}"
names="natural_argb cartoon_argb natural_grey"
if [ "${BIG:-0}" = 1 ]; then
  command -v convert >/dev/null || { echo "compress_peer: ImageMagick's convert is not installed"; exit 1; }
  # A flat cartoon, 4096 x 4096: a sky, a meadow, a sun, a house and a few
  # trees in flat colours without antialiasing, as aRGB bytes (ImageMagick
  # writes RGBA; alpha is moved to the front).
  convert -size 4096x4096 xc:'#87CEEB' +antialias \
    -fill '#3C9A3C' -draw 'rectangle 0,2900 4095,4095' \
    -fill '#FFD700' -draw 'circle 3300,700 3300,1150' \
    -fill '#B22222' -draw 'polygon 900,1700 1700,1000 2500,1700' \
    -fill '#F4E1C1' -draw 'rectangle 1000,1700 2400,3100' \
    -fill '#2B6CB0' -draw 'rectangle 1250,2000 1650,2400' -draw 'rectangle 1850,2000 2250,2400' \
    -fill '#5C3A1E' -draw 'rectangle 1600,2600 1800,3100' -draw 'rectangle 3000,2300 3150,3200' \
    -fill '#228B22' -draw 'circle 3075,2100 3075,2550' -draw 'circle 400,2500 400,2800' \
    -fill '#FFFFFF' -draw 'ellipse 700,500 400,150 0,360' -draw 'ellipse 1900,350 500,170 0,360' \
    -depth 8 "rgba:$work/cartoon.rgba"
  python3 - "$work/cartoon.rgba" "$work/big_cartoon_argb.bin" <<'PY'
import sys
rgba = open(sys.argv[1], "rb").read()
argb = bytearray(len(rgba))
argb[0::4] = rgba[3::4]
argb[1::4] = rgba[0::4]
argb[2::4] = rgba[1::4]
argb[3::4] = rgba[2::4]
open(sys.argv[2], "wb").write(argb)
PY
  names="$names big_argb big_cartoon_argb"
fi
rss() {  # peak resident memory of a command in bytes per input byte
  /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1
  python3 -c "print('%.1f' % ($(cat "$work/rss") * 1024 / $(stat -c %s "$in")))"
}

median() {  # median wall time in milliseconds from a hyperfine JSON export
  python3 -c 'import json,sys,statistics; r=json.load(open(sys.argv[1]))["results"][0]; print("%.1f" % (statistics.median(r["times"])*1000))' "$1"
}
cpu() {  # mean CPU time (user + system) in milliseconds
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print("%.1f" % ((r["user"]+r["system"])*1000))' "$1"
}
ratio() { python3 -c "print('%.2f' % ($1/$2))"; }

echo "machine: $(nproc) cores; $(uptime)"
echo "Ratios: peer time / our time (above 1: ours is faster)."
printf '%-14s %-10s %9s %9s %6s %9s %9s %6s %9s %9s %7s\n' input step wall_ours wall_peer ratio cpu_ours cpu_peer ratio our_size peer_size mem/B
for name in $names; do
  in="$work/$name.bin"
  r=$runs; warm="--warmup 1"
  case "$name" in big_*) r="${BIG_RUNS:-2}"; warm="" ;; esac
  # compress exits with status 2 when the output is not smaller; -i keeps it.
  hyperfine -N -i $warm --runs "$r" --export-json "$work/c_peer.json" \
    "sh -c 'compress -c $in > $work/$name.Z'" >/dev/null 2>&1
  hyperfine -N $warm --runs "$r" --export-json "$work/c_ours.json" \
    "$build/kp_lzw_cli c $in $work/$name.lzw" >/dev/null 2>&1
  hyperfine -N $warm --runs "$r" --export-json "$work/d_peer.json" \
    "sh -c 'uncompress -c $work/$name.Z > $work/$name.peer.out'" >/dev/null 2>&1
  hyperfine -N $warm --runs "$r" --export-json "$work/d_ours.json" \
    "$build/kp_lzw_cli d $work/$name.lzw $work/$name.ours.out" >/dev/null 2>&1
  cmp -s "$in" "$work/$name.ours.out" || { echo "compress_peer: round trip of $name failed"; exit 1; }
  cp=$(median "$work/c_peer.json"); co=$(median "$work/c_ours.json")
  dp=$(median "$work/d_peer.json"); do_=$(median "$work/d_ours.json")
  ccp=$(cpu "$work/c_peer.json"); cco=$(cpu "$work/c_ours.json")
  cdp=$(cpu "$work/d_peer.json"); cdo=$(cpu "$work/d_ours.json")
  zs=$(stat -c %s "$work/$name.Z"); ls_=$(stat -c %s "$work/$name.lzw")
  mc=$(rss "$build/kp_lzw_cli" c "$in" "$work/$name.lzw")
  md=$(rss "$build/kp_lzw_cli" d "$work/$name.lzw" "$work/$name.ours.out")
  printf '%-14s %-10s %9s %9s %6s %9s %9s %6s %9s %9s %7s\n' "$name" compress "$co" "$cp" "$(ratio "$cp" "$co")" \
    "$cco" "$ccp" "$(ratio "$ccp" "$cco")" "$ls_" "$zs" "$mc"
  printf '%-14s %-10s %9s %9s %6s %9s %9s %6s %9s %9s %7s\n' "$name" decompress "$do_" "$dp" "$(ratio "$dp" "$do_")" \
    "$cdo" "$cdp" "$(ratio "$cdp" "$cdo")" "" "" "$md"
done
echo "machine after the runs: $(uptime)"
