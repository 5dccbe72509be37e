#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a layer above its own,
# or when a front end reaches past the way in.
# The layers, from the bottom: each may include its own layer and those
# below it, never one above (the libraries are linked in the same order, one
# straight line).
#
#   seam      the platform interface and the Unicode helpers behind it
#   tools     the tool library
#   codecs    the file formats: readers and writers over byte spans
#   platform  the headless platform
#   records   plain records: colour and palette, font record
#   windows   emulated memory, window records and set-up, menus, geometry
#   graphics  graphic records, conversion, drawing into windows
#   events    event records and queues
#   text      fonts, text output and input, screen reading
#   printer   virtual printer and system console
#   handlers  what key, mouse and menu input does
#   app       the Rasterbench program
#   entry     the front ends without Qt: the executable's entry, the command
#             line, the batch mode, the hand-over to the desktop
#   desktop   the Qt platform and the shell (desktop/qt, desktop/shell)
#
# A file's layer is the first folder of its path under src/, with no
# exceptions.
#
# Inside a layer the modules (a header with its source) include one
# another without a loop: a loop means neither can be read, tested or
# replaced without the other, and is reported with its modules in order.
#
# The front ends (entry, desktop) talk to the program through the way in
# alone: of app/ they include only app/inbound.h and the plain values it
# hands over (app/inbound_values.h), and nothing of the runtime's layers
# between (codecs, platform, records, windows, graphics, events, text,
# printer, handlers). They may include seam/, tools/ and one another,
# downwards. So no front end queues events, reads the text window or
# builds on the runtime's records itself.
#
# Usage: check-layers.sh [SRC_FOLDER]   (default: src beside this script)
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
cd "$src"

# One awk over every file: the layer of a path relative to src/ is its
# first folder.
find . \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | sort | xargs awk '
  function layer(path) {
    if (path ~ /\//) { sub(/\/.*/, "", path); return path }
    return ""
  }
  BEGIN {
    n = split("seam tools codecs platform records windows graphics events text printer handlers app entry desktop", names, " ")
    for (i = 1; i <= n; i++) rank[names[i]] = i
    split("entry desktop", fronts, " ")
    for (i in fronts) front[fronts[i]] = 1
    split("codecs platform records windows graphics events text printer handlers", hidden, " ")
    for (i in hidden) behind[hidden[i]] = 1
    way["app/inbound.h"] = 1
    way["app/inbound_values.h"] = 1
    for (i = 1; i < ARGC; i++) present[ARGV[i]] = 1
    status = 0
  }
  # A module is a header and its source: the path without its extension.
  function module(path) { sub(/\.(h|cpp)$/, "", path); return path }
  # Depth-first walk over the modules; an edge back to a module still on
  # the walk closes a loop, printed from that module round to itself.
  function visit(m,    k, t, j, loop) {
    state[m] = 1
    stack[++depth] = m
    for (k = 1; k <= degree[m]; k++) {
      t = edge[m, k]
      if (state[t] == 1) {
        loop = ""
        for (j = depth; j >= 1 && stack[j] != t; j--) loop = " -> " stack[j] loop
        print "layers: a loop of includes in " layer(t) ": " t loop " -> " t
        status = 1
      } else if (state[t] == 0) {
        visit(t)
      }
    }
    depth--
    state[m] = 2
  }
  FNR == 1 {
    own = layer(FILENAME)
    if (!(own in rank)) {
      print "layers: " FILENAME " is in no layer; add its folder to scripts/check-layers.sh"
      status = 1
    }
  }
  /^[ \t]*#[ \t]*include[ \t]*"[a-z_]+\// {
    included = $0
    sub(/^[^"]*"/, "", included)
    sub(/".*/, "", included)
    target = layer(included)
    if ((own in rank) && (target in rank) && rank[target] > rank[own]) {
      print "layers: " FILENAME " (" own ") includes " included " (" target "), a layer above it"
      status = 1
    } else if ((own in front) && ((target in behind) || (target == "app" && !(included in way)))) {
      print "layers: " FILENAME " (" own ") includes " included " (" target "), past the way in (app/inbound.h)"
      status = 1
    }
    from = module(FILENAME)
    to = module(included)
    if ((included in present) && from != to && !((from, to) in linked)) {
      linked[from, to] = 1
      edge[from, ++degree[from]] = to
    }
  }
  END {
    for (i = 1; i < ARGC; i++) {
      m = module(ARGV[i])
      if (state[m] == 0) visit(m)
    }
    if (status == 0) print "layers: every include goes down or stays in its layer"
    exit status
  }'
