#!/usr/bin/env bash
# Builds the fuzz harnesses with libFuzzer (clang) and runs each for
# FUZZ_SECONDS (default 300), two at a time. New finds land in
# fuzz/corpus/<name>/ so that `make test` replays them from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKP_SANITIZE=address,undefined -DKP_LIBFUZZER=ON -DKP_WITH_DESKTOP=OFF -DKP_WITH_BENCH=OFF
cmake --build build-fuzz -j "$(nproc)" --target $(cd fuzz && ls *_fuzz.cpp | sed 's/_fuzz.cpp//;s/^/fuzz_/')
secs="${FUZZ_SECONDS:-300}"
names=(${FUZZ_ONLY:-$(cd fuzz && ls *_fuzz.cpp | sed 's/_fuzz.cpp//')})
run_one() {
  local n="$1"; mkdir -p "fuzz/corpus/$n" "build-fuzz/crashes/$n"
  build-fuzz/fuzz/fuzz_"$n" -max_total_time="$secs" -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="build-fuzz/crashes/$n/" "fuzz/corpus/$n" > "build-fuzz/fuzz-$n.log" 2>&1 \
    && echo "fuzz $n: clean" || echo "fuzz $n: FOUND SOMETHING, see build-fuzz/crashes/$n"
}
for ((i = 0; i < ${#names[@]}; i += 2)); do
  run_one "${names[i]}" &
  if [ $((i + 1)) -lt ${#names[@]} ]; then run_one "${names[i+1]}" & fi
  wait
done
