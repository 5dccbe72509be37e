#!/usr/bin/env bash
# The layer check (scripts/check-layers.sh) on small source trees of one
# file each: the include it must let through, and the one it must refuse
# with its line, for the layers below the program and for the front ends,
# which reach the program through the way in (app/inbound.h) only.
#
# Usage: check_layers_test.sh CHECK_LAYERS_SCRIPT
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# FILE|INCLUDE|EXPECTED, EXPECTED being the script's one line for the tree.
ok="layers: every include goes down or stays in its layer"
cases=(
  "entry/batch.cpp|app/inbound.h|$ok"
  "entry/cli.h|app/inbound_values.h|$ok"
  "entry/main.cpp|entry/cli.h|$ok"
  "entry/cli.cpp|tools/budget.h|$ok"
  "desktop/shell/main.cpp|entry/batch.h|$ok"
  "desktop/qt/qt_platform.h|seam/platform.h|$ok"
  "app/batch_program.cpp|platform/headless/headless_platform.h|$ok"
  "entry/batch.cpp|app/rasterbench.h|layers: entry/batch.cpp (entry) includes app/rasterbench.h (app), past the way in (app/inbound.h)"
  "entry/batch.cpp|app/inbound_batch.h|layers: entry/batch.cpp (entry) includes app/inbound_batch.h (app), past the way in (app/inbound.h)"
  "entry/batch.cpp|events/queues.h|layers: entry/batch.cpp (entry) includes events/queues.h (events), past the way in (app/inbound.h)"
  "entry/cli.cpp|codecs/png_codec.h|layers: entry/cli.cpp (entry) includes codecs/png_codec.h (codecs), past the way in (app/inbound.h)"
  "desktop/shell/shell.cpp|windows/window.h|layers: desktop/shell/shell.cpp (desktop) includes windows/window.h (windows), past the way in (app/inbound.h)"
  "desktop/shell/view.cpp|text/screen.h|layers: desktop/shell/view.cpp (desktop) includes text/screen.h (text), past the way in (app/inbound.h)"
  "desktop/qt/qt_platform.cpp|platform/headless/headless_platform.h|layers: desktop/qt/qt_platform.cpp (desktop) includes platform/headless/headless_platform.h (platform), past the way in (app/inbound.h)"
  "desktop/shell/main.cpp|records/font.h|layers: desktop/shell/main.cpp (desktop) includes records/font.h (records), past the way in (app/inbound.h)"
  "desktop/shell/main.cpp|handlers/handlers.h|layers: desktop/shell/main.cpp (desktop) includes handlers/handlers.h (handlers), past the way in (app/inbound.h)"
  "entry/main.cpp|desktop/shell/shell.h|layers: entry/main.cpp (entry) includes desktop/shell/shell.h (desktop), a layer above it"
  "codecs/png_codec.cpp|app/inbound.h|layers: codecs/png_codec.cpp (codecs) includes app/inbound.h (app), a layer above it"
)

for c in "${cases[@]}"; do
  IFS='|' read -r file include expected <<< "$c"
  tree="$work/src"
  rm -rf "$tree"
  mkdir -p "$tree/$(dirname "$file")"
  printf '// A fixture.\n\n#include <string>\n\n#include "%s"\n' "$include" > "$tree/$file"
  got=$(bash "$check" "$tree" 2>&1)
  status=$?
  want_status=1
  [ "$expected" = "$ok" ] && want_status=0
  if [ "$got" != "$expected" ] || { [ "$want_status" = 0 ] && [ "$status" != 0 ]; } ||
     { [ "$want_status" = 1 ] && [ "$status" = 0 ]; }; then
    echo "FAIL: $file including $include"
    echo "  expected: $expected"
    echo "  got:      $got (status $status)"
    failures=$((failures + 1))
  fi
done

# Two modules of one layer that include each other (the header of one, the
# source of the other) form a loop; the same two in one direction do not.
loop_case() {
  local expected=$1; shift
  rm -rf "$work/src"
  mkdir -p "$work/src/windows"
  local pair
  for pair in "$@"; do
    printf '// A fixture.\n\n#include "%s"\n' "${pair#*>}" > "$work/src/windows/${pair%>*}"
  done
  local got
  got=$(bash "$check" "$work/src" 2>&1)
  if [ "$got" != "$expected" ]; then
    echo "FAIL: modules $*"
    echo "  expected: $expected"
    echo "  got:      $got"
    failures=$((failures + 1))
  fi
}
loop_case "layers: a loop of includes in windows: windows/memory -> windows/menus -> windows/memory" \
  "memory.h>windows/menus.h" "menus.h>tools/log.h" "menus.cpp>windows/memory.h"
loop_case "layers: a loop of includes in windows: windows/memory -> windows/menus -> windows/window -> windows/memory" \
  "memory.cpp>windows/menus.h" "memory.h>tools/log.h" "menus.h>windows/window.h" "window.cpp>windows/memory.h" \
  "window.h>tools/log.h"
loop_case "$ok" "memory.h>windows/menus.h" "menus.cpp>tools/log.h" "menus.h>tools/log.h"

if [ "$failures" -ne 0 ]; then
  echo "check_layers_test: $failures case(s) failed"
  exit 1
fi
echo "check_layers_test: every case as expected"
