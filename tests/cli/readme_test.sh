#!/usr/bin/env bash
# Runs the examples of the README's "Command line" section as written: each
# indented block is one shell script, run with bash in a fresh folder that
# holds the files the examples name (photo.png, MONARCH, colossal.fnt and a
# folder of pictures), with the rasterbench under test first on PATH. Every
# block must end with status 0; the folder conversion must have written a
# .gr beside every PNG.
#   readme_test.sh README RASTERBENCH TESTDATA
set -u
# In a sanitizer build, a fault ends the program with a status of its own,
# 86, which no outcome of the program has (a status the caller chose in
# ASAN_OPTIONS or UBSAN_OPTIONS comes later in the list and wins).
export ASAN_OPTIONS="exitcode=86:${ASAN_OPTIONS:-}" UBSAN_OPTIONS="exitcode=86:${UBSAN_OPTIONS:-}"
readme=$(readlink -f "$1")
exe=$(readlink -f "$2")
data=$(readlink -f "$3")
work=$(mktemp -d /tmp/rasterbench-readme.XXXXXX)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/run/pictures/more"
ln -s "$(readlink -f "$exe")" "$work/bin/rasterbench"
cd "$work/run" || exit 1
cp "$data/external/pngsuite/png/basn2c08.png" photo.png
cp "$data/external/apple2/MONARCH" MONARCH
cp "$data/external/apple2/COLOSSAL.SET" colossal.fnt
for f in basn0g08 basn3p04 basn6a08; do cp "$data/external/pngsuite/png/$f.png" pictures/; done
cp "$data/external/pngsuite/png/basn2c16.png" "pictures/more/mit Leerzeichen.png"

# The blocks: runs of lines indented by four blanks between "## Command
# line" and the next heading, the indentation taken off.
awk -v dir="$work" '
  /^## / { inside = ($0 == "## Command line"); next }
  !inside { if (open) { close(file); open = 0 } next }
  /^    / { if (!open) { n++; file = dir "/block" n ".sh"; open = 1 } print substr($0, 5) > file; next }
  { if (open) { close(file); open = 0 } }
' "$readme"

failures=0
blocks=0
for block in "$work"/block*.sh; do
  [ -e "$block" ] || break
  blocks=$((blocks + 1))
  # A sanitizer's report fails the example even where the example lets a
  # failed command pass.
  if ! PATH="$work/bin:$PATH" bash -e -o pipefail "$block" > "$work/out.txt" 2>&1 ||
    grep -qE '^==[0-9]+==ERROR|runtime error:' "$work/out.txt"; then
    echo "FAIL: the README example"
    sed 's/^/    /' "$block"
    echo "  ended with a failure:"
    sed 's/^/    /' "$work/out.txt"
    failures=$((failures + 1))
  fi
done
[ "$blocks" -ge 4 ] || { echo "FAIL: only $blocks examples found in the README's Command line section"; exit 1; }
# The conversion across machines runs here alone: its file of machines
# names this machine (":") only.
grep -lq -- '--sshloginfile' "$work"/block*.sh || { echo "FAIL: no example of GNU parallel's --sshloginfile"; failures=$((failures + 1)); }
for png in pictures/*.png pictures/more/*.png; do
  [ -s "${png%.png}.gr" ] || { echo "FAIL: the folder example left $png without its .gr"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] && echo "readme_test: $blocks examples ran" && exit 0
exit 1
