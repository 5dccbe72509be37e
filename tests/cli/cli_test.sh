#!/usr/bin/env bash
# The executable's convert and info as a shell sees them: the exit status
# (0 done, 1 IN unreadable or OUT unwritable, 2 a usage error), what goes to
# standard output and standard error, no OUT and no temporary file after a
# failure, the same bytes as the batch mode's steps in the same executable,
# and an entry that loads no Qt library.
#   cli_test.sh RASTERBENCH TESTDATA
set -u
# In a sanitizer build, a fault ends the program with a status of its own,
# 86, which no outcome of the program has (a status the caller chose in
# ASAN_OPTIONS or UBSAN_OPTIONS comes later in the list and wins).
export ASAN_OPTIONS="exitcode=86:${ASAN_OPTIONS:-}" UBSAN_OPTIONS="exitcode=86:${UBSAN_OPTIONS:-}"
exe=$(readlink -f "$1")
data=$(readlink -f "$2")
work=$(mktemp -d /tmp/rasterbench-cli.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cp "$data/external/pngsuite/png/basn2c08.png" rgb.png
cp "$data/external/apple2/MONARCH" MONARCH
cp "$data/external/apple2/COLOSSAL.SET" colossal.fnt
printf 'no picture at all' > junk.png
: > empty.gr

# status, standard output, standard error of one run: "code|out|err".
run() {
  "$exe" "$@" > out.txt 2> err.txt
  echo $?
}

# Each case: expected status, whether standard output is empty (e) or not
# (t), the first line of standard error ("" none), then the arguments.
check() {
  local status="$1" out="$2" err="$3"
  shift 3
  local got
  got=$(run "$@")
  [ "$got" = "$status" ] || fail "$*: status $got, not $status ($(head -1 err.txt))"
  if [ "$out" = e ] && [ -s out.txt ]; then fail "$*: something on standard output: $(head -1 out.txt)"; fi
  if [ "$out" = t ] && [ ! -s out.txt ]; then fail "$*: nothing on standard output"; fi
  if [ -z "$err" ] && [ -s err.txt ]; then fail "$*: something on standard error: $(head -1 err.txt)"; fi
  if [ -n "$err" ] && [ "$(head -1 err.txt)" != "$err" ]; then fail "$*: standard error begins \"$(head -1 err.txt)\", not \"$err\""; fi
}

check 0 e "" convert rgb.png a.gr
check 0 e "" convert MONARCH a.dhr
check 0 e "" convert colossal.fnt a.bdf
check 0 t "" info rgb.png
check 0 t "" info rgb.png --analyse --benchmark
check 1 e "rasterbench: missing.png: no such file" convert missing.png b.gr
check 1 e "rasterbench: junk.png: Graphic konnte nicht konvertiert werden." convert junk.png b.gr
check 1 e "rasterbench: empty.gr: Grafik konnte nicht geladen werden." convert empty.gr b.png
check 1 e "rasterbench: b.gr konnte nicht gespeichert werden." convert rgb.png no/such/b.gr
check 1 e "rasterbench: b.font: rgb.png holds no font (--glyphs makes one of a graphic) to write" convert rgb.png b.font
check 1 e "rasterbench: junk.png: Graphic konnte nicht konvertiert werden." info junk.png
check 2 e "rasterbench: convert needs IN and OUT" convert rgb.png
check 2 e "rasterbench: --dither goes with --format mono-threshold or --format 16" convert rgb.png b.gr --dither fs
check 2 e "rasterbench: unknown option \"--fast\" of info" info rgb.png --fast
check 2 e "rasterbench: OUT \"b.jpg\": no command writes this kind of file (.gr, .png, .bmp, .tif, .tiff, .hgr, .dhr, .font, .bdf, .psf)" convert rgb.png b.jpg
# The memory budget: a picture that needs more to decode is refused from
# its header with status 1, the budget's line after the import's, whether
# --memory or RASTERBENCH_MEMORY sets it; a size that cannot be read is a
# usage error.
check 1 e "rasterbench: rgb.png: Graphic konnte nicht konvertiert werden." convert rgb.png b.gr --memory 1K
grep -qx "rasterbench: rgb.png: Das Bild braucht etwa 1 MB Speicher, erlaubt sind 0 MB." err.txt ||
  fail "--memory 1K: no line of the budget: $(tail -1 err.txt)"
RASTERBENCH_MEMORY=1K check 1 e "rasterbench: rgb.png: Graphic konnte nicht konvertiert werden." info rgb.png
RASTERBENCH_MEMORY=1K check 0 e "" convert rgb.png m.gr --memory 64M
check 2 e "rasterbench: --memory 1.5G: not a size (bytes, or a number with K, M or G, e.g. 512M)" convert rgb.png b.gr --memory 1.5G
check 0 t "" --help
grep -q -- "--memory SIZE" out.txt || fail "--help shows no --memory"
grep -q "^       rasterbench convert IN OUT" out.txt || fail "--help shows no convert line"
grep -q "^       rasterbench info FILE" out.txt || fail "--help shows no info line"

# The status and standard error come from the commands' outcome, not from
# the text window, whose 80 columns wrap the success line of a long name:
# every kind of OUT under a long name, one with umlauts and one with blanks
# is written with status 0 and nothing on standard error.
for stem in a-very-long-output-file-name-here "Übergrößen-Ölgemälde für Äpfel und Söhne" "name with  blanks"; do
  for kind in gr png bmp tif tiff hgr dhr; do
    check 0 e "" convert rgb.png "$stem.$kind"
    [ -s "$stem.$kind" ] || fail "convert wrote no $stem.$kind"
  done
  for kind in font bdf psf psfu; do
    check 0 e "" convert colossal.fnt "$stem.$kind"
    [ -s "$stem.$kind" ] || fail "convert wrote no $stem.$kind"
  done
done
# A file that no command reads gets exactly one line on standard error: no
# banner, no other line of the window.
printf 'Rechnung Nr. 4711, kein Bild.\n' > "Bild mit Länge.mac"
for command in "convert Bild\ mit\ Länge.mac m.png" "info Bild\ mit\ Länge.mac"; do
  eval check 1 e "\"rasterbench: Bild mit Länge.mac: Bild mit Länge.mac kann nicht geöffnet werden: kein Befehl liest diesen Dateityp.\"" "$command"
  [ "$(wc -l < err.txt)" = 1 ] || fail "$command: standard error holds $(wc -l < err.txt) lines, not one"
done

# No OUT and no temporary file after the failures above; an OUT that was
# there before a failed convert keeps its bytes.
leftovers=$(ls -A | grep -E '^b\.|\.tmp' || true)
[ -z "$leftovers" ] && [ ! -e no ] || fail "left behind: $leftovers"
cp rgb.png keep.png
check 1 e "rasterbench: junk.png: Graphic konnte nicht konvertiert werden." convert junk.png keep.png
cmp -s rgb.png keep.png || fail "a failed convert changed the OUT that was there"

# The same bytes as the batch mode's steps, and info's text as --screen.
"$exe" convert rgb.png c.gr --format 16 --dither atkinson --compress rle
"$exe" --headless --open "$work/rgb.png" --menu "Transformieren/16 Farben (Atkinson)" \
  --menu "Komprimieren/Grafik RLE komprimieren" --answer "$work/batch.gr" --menu "Ablage/Grafik sichern unter…" > /dev/null
cmp -s c.gr batch.gr || fail "convert and the batch mode wrote different .gr files"
"$exe" convert colossal.fnt c.psf
mkdir -p b && "$exe" --headless --open "$work/colossal.fnt" --answer "$work/b/c.psf" --menu "Ablage/Font exportieren…" > /dev/null
cmp -s c.psf b/c.psf || fail "convert and the batch mode wrote different .psf files"
"$exe" info MONARCH --analyse > info.txt
"$exe" --headless --answer "$work/MONARCH" --menu "Ablage/Apple II Grafik konvertieren…" \
  --menu "Informationen/Grafik Analysieren" --screen screen.txt > /dev/null
cmp -s info.txt screen.txt || fail "info --analyse and --screen differ"

# The entry links no Qt library; the desktop is its companion.
if ldd "$exe" | grep -q 'libQt'; then fail "rasterbench links Qt"; fi
# A GIF is read by the core's own reader, with no Qt.
cp "$data/app/tiny.gif" tiny.gif
check 0 e "" convert tiny.gif g.png

[ "$failures" -eq 0 ] && echo "cli_test: passed" && exit 0
echo "cli_test: $failures failures"
exit 1
