#!/usr/bin/env bash
# Fails when a layer's library calls a function (or uses a variable) that
# only a layer above it defines: the link-level twin of check-layers.sh,
# which sees includes only. A lower layer that declared a function of a
# higher one by hand, or a callback wired the wrong way, shows here.
#
# The one exception is the program's replacement of the global operator new
# and delete (tools/large.cpp): the language routes every layer's new and
# delete to it, the seam's too.
#
# Usage: check-layer-links.sh BUILD_FOLDER
set -euo pipefail
build="$1"
layers=(seam tools codecs platform records windows graphics events text printer handlers app entry)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rank=0
for layer in "${layers[@]}"; do
  library="$build/libkp_$layer.a"
  [ -f "$library" ] || { echo "layer links: $library is missing; build first"; exit 1; }
  # Strong definitions only: weak and unique symbols are inline functions
  # and template instances, defined wherever they are used.
  nm -g --defined-only "$library" 2> /dev/null | awk -v layer="$layer" -v rank="$rank" \
    'NF == 3 && $2 ~ /^[TDBR]$/ { print $3, rank, layer }' >> "$work/defined"
  nm -u "$library" 2> /dev/null | awk -v layer="$layer" -v rank="$rank" \
    'NF == 2 && $1 == "U" { print $2, rank, layer }' | sort -u >> "$work/used"
  rank=$((rank + 1))
done
# A symbol defined in two layers counts as the lowest one's.
sort -k1,1 -k2,2n "$work/defined" | awk '!seen[$1]++' > "$work/lowest"
sort -k1,1 "$work/used" > "$work/used.sorted"
join "$work/used.sorted" "$work/lowest" | awk '$4 > $2 && $1 !~ /^_Zn[wa]|^_Zd[la]/ { print $3, $5, $1 }' > "$work/up"
if [ -s "$work/up" ]; then
  while read -r user owner symbol; do
    echo "layer links: $user uses $(echo "$symbol" | c++filt) of $owner, a layer above it"
  done < "$work/up"
  exit 1
fi
echo "layer links: every layer's library uses only its own layer and those below"
