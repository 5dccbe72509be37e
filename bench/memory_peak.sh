#!/usr/bin/env bash
# The peak resident memory of `rasterbench convert` on small files that
# promise large pictures (bench/make_bombs.py makes them): grey PNGs of
# 8192 and 16384 pixels square, a 12000 x 12000 RGB PNG and a 72-byte
# WebP that claims 16384 x 16384 pixels, each converted to .gr, measured
# with /usr/bin/time -f %M (kilobytes). Every conversion runs RUNS times
# (default 3) and the median is printed, beside the size of one aRGB copy
# of the picture (4 bytes a pixel: the floor of a program that holds it)
# and, in the same run, ImageMagick's convert of the same file to .bmp as
# the peer. With BEFORE=path/to/rasterbench an older build runs beside the
# one measured. A last run converts the 16384 picture under a budget of
# 512 MiB (RASTERBENCH_MEMORY), which must be refused at once.
# Usage: [RUNS=n] [BEFORE=exe] bash bench/memory_peak.sh [build dir]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
exe="$build/rasterbench"
[ -x "$exe" ] || { echo "build $exe first (cmake --build $build --target rasterbench)"; exit 1; }
im=$(command -v convert-im6.q16 || command -v magick || command -v convert || true)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 bench/make_bombs.py "$work"
runs="${RUNS:-3}"

# The median peak in KB of RUNS runs of a command, and its last status.
peak() {
    local values=() status=0
    for _ in $(seq "$runs"); do
        status=0
        /usr/bin/time -f %M -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || status=$?
        values+=("$(tail -n 1 "$work/time")")
        rm -f "$work"/out.*
    done
    printf '%s\n' "${values[@]}" | sort -n | awk -v s="$status" '{v[NR]=$1} END {print v[int((NR+1)/2)], s}'
}

printf '%-16s %8s %14s %14s %14s %8s\n' "file" "pixels" "aRGB copy KB" "rasterbench KB" "ImageMagick KB" "ratio"
for case in grey8192.png:8192:8192 grey16384.png:16384:16384 rgb12000.png:12000:12000 webp16384.webp:16384:16384; do
    IFS=: read -r file w h <<<"$case"
    copy=$((w * h * 4 / 1024))
    read -r ours status < <(peak "$exe" convert "$work/$file" "$work/out.gr")
    theirs="-"
    [ -n "$im" ] && read -r theirs _ < <(peak "$im" "$work/$file" "$work/out.bmp")
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { if (b + 0 > 0) printf "%.2f", a / b; else print "-" }')
    printf '%-16s %8s %14s %14s %14s %8s   status %s\n' "$file" "${w}x$h" "$copy" "$ours" "$theirs" "$ratio" "$status"
    if [ -n "${BEFORE:-}" ]; then
        read -r before bstatus < <(peak "$BEFORE" convert "$work/$file" "$work/out.gr")
        printf '%-16s %8s %14s %14s %14s %8s   status %s (BEFORE)\n' "" "" "" "$before" "" \
            "$(awk -v a="$ours" -v b="$before" 'BEGIN { printf "%.2f", a / b }')" "$bstatus"
    fi
done
read -r small status < <(RASTERBENCH_MEMORY=512M peak "$exe" convert "$work/grey16384.png" "$work/out.gr")
echo "grey16384.png under RASTERBENCH_MEMORY=512M: peak $small KB, status $status (1: refused)"
sed 's/^/  /' "$work/stderr"
