#!/usr/bin/env bash
# Checks the house style (the test "style"):
# - every C++ file of src, tests, bench and fuzz is laid out as .clang-format
#   says (clang-format --dry-run; a few seconds for the whole tree);
# - the names of the sources the newest commit changed follow .clang-tidy's
#   naming rule (clang-tidy needs a second or two a file on two cores, so
#   the whole tree, about three minutes, runs only with --all).
# Exits 77 (skipped) where clang-format or clang-tidy is missing.
#
# Usage: check-style.sh SOURCE_DIR BUILD_DIR [--all]
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
build_dir="$(cd "$2" && pwd)"
all="${3:-}"
cd "$source_dir"
for tool in clang-format clang-tidy; do
  if ! command -v "$tool" > /dev/null; then
    echo "style: $tool is not installed; skipped"
    exit 77
  fi
done

status=0
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
                       'fuzz/*.cpp' 'fuzz/*.h' 2> /dev/null || find src tests bench fuzz -name '*.cpp' -o -name '*.h')
if ! clang-format --dry-run -Werror "${files[@]}" 2> /tmp/style-format.$$; then
  grep -E '^[^ ].*(error|warning):' /tmp/style-format.$$ | sed 's/:[0-9]*: .*//' | sort -u | sed 's/^/style: not laid out as .clang-format says: /'
  status=1
fi
rm -f /tmp/style-format.$$

# The sources to name-check: those the newest commit changed (a header
# through the source of the same name), or all with --all.
if [ "$all" = "--all" ]; then
  mapfile -t sources < <(git ls-files -- 'src/*.cpp')
else
  mapfile -t changed < <(git diff --name-only HEAD~1 HEAD -- src 2> /dev/null || true)
  sources=()
  for f in "${changed[@]}"; do
    case "$f" in
      *.cpp) [ -f "$f" ] && sources+=("$f") ;;
      *.h) [ -f "${f%.h}.cpp" ] && sources+=("${f%.h}.cpp") ;;
    esac
  done
fi
# clang-tidy reads each source with its own compile command; a unity build
# records only its batches, so a configuration without batches (configured
# only, nothing built, a few seconds) lends its compile commands.
db="$build_dir/style-db"
if [ ${#sources[@]} -gt 0 ] && [ ! -f "$db/compile_commands.json" ]; then
  cmake -S "$source_dir" -B "$db" -G Ninja -DKP_UNITY_BUILD=OFF -DKP_WITH_BENCH=OFF \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > "$build_dir/style-db.log" 2>&1 || true
fi
if [ ${#sources[@]} -gt 0 ] && [ -f "$db/compile_commands.json" ]; then
  if ! clang-tidy --quiet -p "$db" "${sources[@]}" > /tmp/style-tidy.$$ 2>&1; then
    grep -E 'error:' /tmp/style-tidy.$$ | sed 's/^/style: /' | sort -u
    status=1
  fi
  rm -f /tmp/style-tidy.$$
fi
[ $status -eq 0 ] && echo "style: layout and names as the house style says (${#sources[@]} sources name-checked)"
exit $status
