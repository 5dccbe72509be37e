#!/usr/bin/env bash
# convert over the hostile inputs of the fuzz corpora: every input either
# converts (status 0, OUT written) or is refused (status 1, no OUT and no
# temporary file left); nothing crashes and nothing runs longer than 20 s.
# Each corpus's files get the extension of the reader its harness feeds
# (the converter harness's first byte names the kind, as in the harness).
#   hostile_test.sh RASTERBENCH FUZZDIR [N]
# N inputs of each corpus, spread over it (default 3: a few seconds, for
# the test suite); "all" takes every input, on every core:
#   nice -n 10 tests/cli/hostile_test.sh build/rasterbench fuzz all
set -u
# In a sanitizer build, a fault ends the program with a status of its own,
# 86, which no outcome of the program has (a status the caller chose in
# ASAN_OPTIONS or UBSAN_OPTIONS comes later in the list and wins).
export ASAN_OPTIONS="exitcode=86:${ASAN_OPTIONS:-}" UBSAN_OPTIONS="exitcode=86:${UBSAN_OPTIONS:-}"
exe=$(readlink -f "$1")
fuzz=$(readlink -f "$2")
count="${3:-3}"
work=$(mktemp -d /tmp/rasterbench-hostile.XXXXXX)
trap 'rm -rf "$work"' EXIT

# corpus, extension of IN, extension of OUT
kinds="loadgraphic .gr .png
font .font .bdf
bmp .bmp .gr
apple2 - .gr
picture .png .gr
picture_bmp .bmp .gr
picture_psd .psd .gr
picture_tiff .tif .gr
picture_tga .tga .gr
picture_pcx .pcx .gr
picture_ico .ico .gr
picture_qoi .qoi .gr
picture_sun .ras .gr
picture_sgi .sgi .gr
picture_ilbm .iff .gr
picture_macpaint .mac .gr
converter * .gr"
# The converter harness's kinds by first byte (modulo 11).
converter_ext=(.gr .font .bmp .png .jpg .gif .tif .fnt - .psd .bmp)

list="$work/list"
: > "$list"
n=0
while read -r corpus ext out; do
  files=("$fuzz/corpus/$corpus"/*)
  total=${#files[@]}
  [ -e "${files[0]}" ] || continue
  step=1
  if [ "$count" != all ] && [ "$total" -gt "$count" ]; then step=$((total / count)); fi
  for ((i = 0; i < total; i += step)); do
    f="${files[i]}"
    n=$((n + 1))
    dir="$work/$n"
    mkdir "$dir"
    e="$ext"
    if [ "$e" = "*" ]; then
      first=$(od -An -tu1 -N1 "$f" | tr -d ' ')
      [ -n "$first" ] || continue
      e=${converter_ext[first % 11]}
      tail -c +2 "$f" > "$dir/in.tmpin"
    else
      cp "$f" "$dir/in.tmpin"
    fi
    [ "$e" = - ] && e=""
    mv "$dir/in.tmpin" "$dir/in$e"
    printf '%s\t%s\t%s\n' "$dir" "in$e" "$f" >> "$list"
    if [ "$count" != all ] && [ $(((i / step) + 1)) -ge "$count" ]; then break; fi
  done
done <<< "$kinds"

one() {
  local dir="$1" in="$2" origin="$3" out="$4" status
  (cd "$dir" && timeout 20 "$exe" convert "$in" "out$out" > /dev/null 2> err.txt)
  status=$?
  case "$status" in
    0) [ -s "$dir/out$out" ] || echo "FAIL: $origin: status 0 without OUT" ;;
    1) if ls -A "$dir" | grep -qE '^out|\.tmp'; then echo "FAIL: $origin: status 1 left $(ls -A "$dir" | tr '\n' ' ')"; fi
       [ -s "$dir/err.txt" ] || echo "FAIL: $origin: status 1 without a message" ;;
    124) echo "FAIL: $origin: still running after 20 s" ;;
    86) echo "FAIL: $origin: a sanitizer's report: $(grep -m1 -E 'ERROR|runtime error' "$dir/err.txt")" ;;
    *) echo "FAIL: $origin: status $status" ;;
  esac
}
export -f one
export exe

results="$work/results"
while IFS=$'\t' read -r dir in origin; do
  out=.gr
  case "$in" in *.font|*.fnt) out=.bdf ;; esac
  printf '%s\0%s\0%s\0%s\0' "$dir" "$in" "$origin" "$out"
done < "$list" | xargs -0 -n 4 -P "$(nproc)" bash -c 'one "$@"' _ > "$results"

runs=$(wc -l < "$list")
if [ -s "$results" ]; then
  cat "$results"
  echo "hostile_test: $(wc -l < "$results") of $runs inputs failed"
  exit 1
fi
echo "hostile_test: $runs inputs, each converted or refused cleanly"
