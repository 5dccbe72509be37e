#!/usr/bin/env bash
# Writes fuzz/corpus/converter.minimal: the inputs of the converter's corpus
# that together reach every code edge the whole corpus reaches. The
# sanitizer run of `make test` replays only these (a third of the corpus);
# the release run and `make fuzz` keep the whole corpus. Run it again after
# new finds were added to fuzz/corpus/converter/.
#
# libFuzzer's merge (clang, coverage without sanitizers, which makes it
# quick) keeps an input only when it reaches an edge that the inputs taken
# before it did not; it names the inputs it keeps by the SHA-1 of their
# bytes, which leads back to the corpus's own names.
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B build-minimise -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKP_LIBFUZZER=ON -DKP_WITH_DESKTOP=OFF -DKP_WITH_BENCH=OFF > /dev/null
cmake --build build-minimise -j "$(nproc)" --target fuzz_converter
kept="$(mktemp -d)"
trap 'rm -rf "$kept"' EXIT
build-minimise/fuzz/fuzz_converter -merge=1 -use_counters=0 -rss_limit_mb=4096 \
  "$kept" fuzz/corpus/converter > build-minimise/merge.log 2>&1
{
  echo "# Written by scripts/minimise-converter-corpus.sh; one input of fuzz/corpus/converter a line."
  (cd fuzz/corpus/converter && sha1sum -- *) | sort -k1,1 -u | while read -r sum name; do
    if [ -e "$kept/$sum" ]; then echo "$name"; fi
  done | sort
} > fuzz/corpus/converter.minimal
echo "converter corpus: $(grep -vc '^#' fuzz/corpus/converter.minimal) of $(ls fuzz/corpus/converter | wc -l) inputs kept"
