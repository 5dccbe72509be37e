#!/usr/bin/env bash
# Soak run of the converter's batch mode: opens a long row of files, good
# and broken ones of every kind the program reads, and runs every menu
# command after each of them. Two runs, of 50 and of 500 files, report the
# peak resident memory (GNU time's maximum resident set size) and window 0's
# last line; memory that grows with the number of files shows as a
# difference between the two.
#
#   bash scripts/soak.sh               (RASTERBENCH=path overrides build/rasterbench)
#   COUNTS="50 500 1000" bash scripts/soak.sh
#
# During each run the resident memory is also sampled after 50, 100, 200,
# ... files, which shows whether it keeps growing once every file of the
# pool (172 files) has been seen.
set -euo pipefail
cd "$(dirname "$0")/.."
exe="${RASTERBENCH:-build/rasterbench}"
if [ ! -x "$exe" ]; then
  echo "soak: $exe has not been built yet"
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The pool of files: good ones from the test data, and broken ones made from
# them (cut in half, cut to a few bytes, bytes flipped in the middle) plus
# the BMP suite's bad files and PngSuite's corrupt ones.
python3 - "$work" <<'PY'
import os, struct, sys, glob
work = sys.argv[1]
pool = os.path.join(work, "pool")
os.makedirs(pool)
good = []
def add(name, data):
    path = os.path.join(pool, name)
    with open(path, "wb") as f:
        f.write(data)
    return path
def gr(fmt, w, h, data):
    return bytes([16]) + b"kpgr" + bytes([fmt]) + struct.pack(">IHH", w * h, w, h) + bytes([0x11, 0]) + data
def font(fmt, w, h, data):
    return bytes([16]) + b"kpfn" + bytes([fmt]) + struct.pack(">I", len(data)) + bytes([0, 255, w, h, 0, 0]) + data
t = "tests/data/"
sources = []
sources += [(f, os.path.basename(f)) for f in sorted(glob.glob(t + "import/*.bmp"))]
sources += [(f, os.path.basename(f)) for f in sorted(glob.glob(t + "external/bmpsuite/g/pal*.bmp"))[:6]]
sources += [(f, os.path.basename(f)) for f in sorted(glob.glob(t + "external/pngsuite/png/bas*.png"))[:12]]
sources += [(t + "app/tiny.jpg", "tiny.jpg"), (t + "app/tiny.gif", "tiny.gif"),
            (t + "import/colors_3x2.tif", "colors.tif"), (t + "external/apple2/COLOSSAL.SET", "colossal.fnt"),
            (t + "external/apple2/BARS.HR", "bars.hr"), (t + "external/apple2/MONARCH", "monarch.hr")]
for src, name in sources:
    good.append(add("good_" + name, open(src, "rb").read()))
good.append(add("good_stripes.gr", gr(0, 64, 32, bytes(((i // 3) % 2) for i in range(64 * 32)))))
good.append(add("good_colours.gr", gr(1, 40, 20, bytes((i % 16) for i in range(800)))))
good.append(add("good_argb.gr", gr(5, 16, 16, bytes((255, i % 256, (i * 3) % 256, (i * 7) % 256)[k] for i in range(256) for k in range(4)))))
good.append(add("good_grey.font", font(2, 8, 8, bytes((i * 13) % 256 for i in range(256 * 64)))))
bad = []
for path in list(good):
    data = open(path, "rb").read()
    name = os.path.basename(path)[5:]
    bad.append(add("half_" + name, data[: len(data) // 2]))
    bad.append(add("few_" + name, data[:7]))
    flipped = bytearray(data)
    for i in range(len(flipped) // 3, min(len(flipped), len(flipped) // 3 + 16)):
        flipped[i] ^= 0xA5
    bad.append(add("flip_" + name, bytes(flipped)))
bad += [add("bad_" + os.path.basename(f), open(f, "rb").read()) for f in sorted(glob.glob(t + "external/bmpsuite/b/*.bmp"))]
bad += [add("bad_" + os.path.basename(f), open(f, "rb").read()) for f in sorted(glob.glob(t + "external/pngsuite/png/x*.png"))]
bad.append(add("bad_huge.gr", gr(105, 65535, 65535, bytes([9, 1, 2, 3]))))
bad.append(add("bad_empty.font", b""))
with open(os.path.join(work, "pool.txt"), "w") as f:
    # Alternating good and broken files, round and round.
    rows = []
    for i in range(max(len(good), len(bad))):
        rows.append(good[i % len(good)])
        rows.append(bad[i % len(bad)])
    f.write("\n".join(rows) + "\n")
print(f"soak: {len(good)} good and {len(bad)} broken files in the pool")
PY

commands=(
  "Transformieren/Vergrößern" "Transformieren/Verkleinern" "Transformieren/Horizontal spiegeln"
  "Transformieren/Vertikal spiegeln" "Transformieren/Invertieren" "Informationen/Grafik Analysieren"
  "Informationen/Bildschirm aktualisieren" "Komprimieren/Grafik Packen" "Komprimieren/Grafik RLE komprimieren"
  "Komprimieren/Grafik LZW komprimieren" "Komprimieren/Grafik LZW dekomprimieren"
  "Komprimieren/Grafik RLE dekomprimieren" "Komprimieren/Grafik Entpacken" "Komprimieren/Font LZW komprimieren"
  "Komprimieren/Font LZW dekomprimieren" "Komprimieren/Alle entfernen" "Komprimieren/Optimieren"
  "Ablage/7 Bit x 96 Font aus Grafik erzeugen" "Ablage/7 Bit x 128 Font aus Grafik erzeugen"
  "Ablage/8 Bit x 256 Font aus Grafik erzeugen" "Bearbeiten/Kopieren" "Bearbeiten/Einsetzen"
  "Transformieren/Bildausschnitt freistellen" "Transformieren/Monochrom (weiß)"
  "Transformieren/Monochrom (schwarz)" "Transformieren/Monochrom (Schwellwert)" "Transformieren/16 Farben"
  "Transformieren/Graustufen" "Transformieren/aGraustufen" "Transformieren/RGB Farben"
  "Transformieren/Grün/Grau --> aGraustufen" "Transformieren/aRGB Farben"
  "Ablage/Grafik sichern unter…" "Ablage/Monochromgrafik sichern unter…" "Ablage/Font sichern unter…"
  "Fenstergröße/aRGB Fenster 640 x 400" "Fenstergröße/aRGB Fenster 560 x 384" "Ablage/Neu"
)
mapfile -t pool < "$work/pool.txt"

soak() {
  local count="$1" args=() i f
  for ((i = 0; i < count; i++)); do
    f="${pool[i % ${#pool[@]}]}"
    # Apple II pictures come in through their command's open panel, every
    # other kind as an opened file. The save commands get no answer (their
    # panels are cancelled), so nothing is written.
    case "$f" in
      *.hr) args+=(--answer "$f" --menu "Ablage/Apple II Grafik konvertieren…") ;;
      *) args+=(--open "$f") ;;
    esac
    for c in "${commands[@]}"; do args+=(--menu "$c"); done
  done
  local start end pid marks=(50 100 200 300 400 500 750 1000) next=0 done_files rss_now
  start=$(date +%s.%N)
  QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o "$work/time-$count.txt" "$exe" --headless "${args[@]}" \
    --screen "$work/screen-$count.txt" > "$work/log-$count.txt" 2>&1 &
  pid=$!
  # While it runs: the resident memory of the program (the child of time)
  # each time it has finished another mark of files ("Ablage/Neu" is the
  # last command after each file).
  while kill -0 "$pid" 2> /dev/null; do
    sleep 2
    done_files=$(grep -c "Menübefehl = Neu" "$work/log-$count.txt" || true)
    if [ "$next" -lt "${#marks[@]}" ] && [ "$done_files" -ge "${marks[next]}" ]; then
      rss_now=$(awk '/VmRSS/ {print $2}' /proc/$(pgrep -P "$pid" | head -1)/status 2> /dev/null || echo "?")
      echo "soak:   after $done_files of $count files: RSS $rss_now KiB"
      while [ "$next" -lt "${#marks[@]}" ] && [ "$done_files" -ge "${marks[next]}" ]; do next=$((next + 1)); done
    fi
  done
  wait "$pid" || {
      echo "soak: the run of $count files FAILED; last log lines:"; tail -5 "$work/log-$count.txt"; return 1; }
  end=$(date +%s.%N)
  local rss
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time-$count.txt")
  printf "soak: %4d files, %6d menu commands: peak RSS %7d KiB (%.1f MiB), %.1f s, %d log lines\n" \
    "$count" $((count * ${#commands[@]})) "$rss" "$(echo "$rss / 1024" | bc -l)" "$(echo "$end - $start" | bc -l)" \
    "$(wc -l < "$work/log-$count.txt")"
  echo "$rss" > "$work/rss-$count"
}

counts=(${COUNTS:-50 500})
for n in "${counts[@]}"; do soak "$n"; done
first="${counts[0]}"
last="${counts[${#counts[@]} - 1]}"
a=$(cat "$work/rss-$first")
b=$(cat "$work/rss-$last")
if [ "$first" != "$last" ]; then
  printf "soak: peak RSS at %d files / at %d files = %.3f\n" "$last" "$first" "$(echo "$b / $a" | bc -l)"
fi
