#!/usr/bin/env bash
# The workbench as a person meets it: the real program on a real X server
# (Xvfb) with a real window manager (openbox), at 1366 x 768, 1920 x 1080,
# 2560 x 1440 and 3840 x 2160 at scale 2. At each size it opens a 4000 x 3000
# photo at start-up and checks that the four program windows, with the
# window manager's frames, lie wholly on the work area and that no two of
# them overlap; then that the same holds after window-size commands chosen
# in the menu bar, which lay the windows out again, that no title carries
# Qt's " — Rasterbench" suffix, and that one Ctrl+Q ends the program within
# 3 seconds. At one size
# it also closes every window with the window manager and checks that a
# second launch brings them back, and that a launch whose file does not
# exist fails. With DESKTOP_TEST_VERBOSE set it keeps a screenshot of each
# size in /tmp/desktop-test-SIZE.png.
#
# usage: desktop_test.sh RASTERBENCH PICTURE
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, openbox, xdotool or x11-utils
# missing). Needs no display of its own: it starts one on a free number.
set -u
exe=$1
picture=$2

for tool in Xvfb openbox xdotool xwininfo xprop convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "desktop_test: $tool missing, skipped"; exit 77; }
done

work=$(mktemp -d /tmp/rasterbench-desktop.XXXXXX)
# A runtime folder of its own: the program's hand-over socket lives there,
# so a workbench the user runs elsewhere is never reached.
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run
# A configuration folder of its own: the choices the desktop keeps for its
# next launch are the test's, never the user's.
export XDG_CONFIG_HOME=$work/config
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_SCALE_FACTOR
pids=()
failures=0

cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  sleep 0.2
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# The photo: a gradient sky, a disc, two corner squares and a diagonal line,
# so that a screenshot shows at once whether the whole picture is visible;
# drawn at a tenth of the size and blown up, which takes a second, not ten.
photo=$work/photo-4000x3000.jpg
convert -size 400x300 gradient:skyblue-darkgreen -fill darkred -draw "circle 200,150 200,240" \
  -fill gold -draw "rectangle 0,0 40,40" -fill white -draw "rectangle 360,260 400,300" \
  -stroke black -strokewidth 4 -draw "line 0,300 400,0" -scale 4000x3000 -quality 85 "$photo" ||
  { echo "desktop_test: the photo could not be made"; exit 1; }

fail() { echo "FAIL [$size]: $*"; failures=$((failures + 1)); }
note() { [ -n "${DESKTOP_TEST_VERBOSE:-}" ] && echo "$(date +%T.%N | cut -c1-12) [$size] $*"; return 0; }

# Waits up to $1 tenths of a second for the command after it to succeed.
waitfor() {
  local n=$1; shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}

start_x() {
  rm -f "$work/display"
  Xvfb -displayfd 9 -screen 0 "${size%@*}x24" -nolisten tcp 9>"$work/display" 2>"$work/xvfb.log" &
  xpid=$!
  pids+=("$xpid")
  waitfor 100 test -s "$work/display" || { echo "desktop_test: Xvfb did not start"; exit 1; }
  export DISPLAY=:$(head -1 "$work/display")
  # The server answers before the window manager is asked to connect.
  waitfor 300 sh -c 'xprop -root >/dev/null 2>&1' ||
    { echo "desktop_test: Xvfb on $DISPLAY does not answer"; cat "$work/xvfb.log"; exit 1; }
  # Up to 30 s each: on a machine busy with builds openbox has been seen
  # to take more than 10 s to start, and once to find no display at its
  # first try; a quiet machine takes a fraction of a second.
  local try
  for try in 1 2; do
    openbox >"$work/openbox.log" 2>&1 &
    wmpid=$!
    pids+=("$wmpid")
    waitfor 300 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' && break
    kill "$wmpid" 2>/dev/null
    [ "$try" = 2 ] && { echo "desktop_test: openbox did not start"; cat "$work/openbox.log" "$work/xvfb.log"; exit 1; }
  done
  waitfor 300 sh -c 'xprop -root _NET_WORKAREA 2>/dev/null | grep -q "= "' ||
    { echo "desktop_test: openbox gave no work area"; cat "$work/openbox.log"; exit 1; }
  read -r wa_x wa_y wa_w wa_h < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{print $1, $2, $3, $4}')
}

stop_x() {
  kill "$wmpid" "$xpid" 2>/dev/null
  wait "$wmpid" "$xpid" 2>/dev/null
}

# The visible top-level windows of the program.
windows() { xdotool search --onlyvisible --pid "$1" 2>/dev/null; }
count_windows() { [ "$(windows "$1" | wc -l)" -ge "$2" ]; }

# One line per visible window: id, client x y w h, frame extents.
geometry() {
  local id
  for id in $(windows "$1"); do
    echo "$id $(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
      /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}') $(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null |
      sed 's/.*= //; s/,//g')"
  done | sort
}

# Waits until the windows have stood still for half a second (at most 5 s).
settle() {
  local last="" now
  for _ in $(seq 25); do
    sleep 0.2
    now=$(geometry "$1")
    [ -n "$now" ] && [ "$now" = "$last" ] && return 0
    last=$now
  done
}

# Every title bar on the work area: its top edge not above the area, its
# bottom edge (the client's top) not below it, the window's width inside.
check_title_bars() {
  local when=$1 id x y w h left right top bottom title
  while read -r id x y w h left right top bottom; do
    [ -n "$id" ] || continue
    top=${top:-0}
    title=$(xprop -id "$id" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//')
    if [ $((y - top)) -lt "$wa_y" ] || [ "$y" -gt $((wa_y + wa_h)) ] || [ "$x" -lt "$wa_x" ] ||
       [ $((x + w)) -gt $((wa_x + wa_w)) ]; then
      fail "$when: title bar of \"$title\" off the work area (client $x $y $w $h, title bar $top high, area $wa_x $wa_y $wa_w $wa_h)"
    fi
    case $title in *" — Rasterbench") fail "$when: title \"$title\" carries Qt's suffix" ;; esac
  done < <(geometry "$1")
}

# The four program windows with their frames wholly on the work area, and
# no two frames overlapping.
check_arrangement() {
  local pid=$1 when=$2 frames title id x y w h left right top bottom i j ax ay aw ah at bx by bw bh bt
  frames=()
  while read -r id x y w h left right top bottom; do
    [ -n "$id" ] || continue
    left=${left:-0}; right=${right:-0}; top=${top:-0}; bottom=${bottom:-0}
    x=$((x - left)); y=$((y - top)); w=$((w + left + right)); h=$((h + top + bottom))
    title=$(xprop -id "$id" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//')
    if [ "$x" -lt "$wa_x" ] || [ "$y" -lt "$wa_y" ] || [ $((x + w)) -gt $((wa_x + wa_w)) ] ||
       [ $((y + h)) -gt $((wa_y + wa_h)) ]; then
      fail "$when: \"$title\" not wholly on the work area (frame $x $y $w $h, area $wa_x $wa_y $wa_w $wa_h)"
    fi
    frames+=("$x $y $w $h $title")
  done < <(geometry "$pid")
  [ "${#frames[@]}" -ge 4 ] || fail "$when: ${#frames[@]} windows shown, not 4"
  for ((i = 0; i < ${#frames[@]}; i++)); do
    for ((j = i + 1; j < ${#frames[@]}; j++)); do
      read -r ax ay aw ah at <<<"${frames[i]}"
      read -r bx by bw bh bt <<<"${frames[j]}"
      if [ "$ax" -lt $((bx + bw)) ] && [ "$bx" -lt $((ax + aw)) ] && [ "$ay" -lt $((by + bh)) ] &&
         [ "$by" -lt $((ay + ah)) ]; then
        fail "$when: \"$at\" ($ax $ay $aw $ah) and \"$bt\" ($bx $by $bw $bh) overlap"
      fi
    done
  done
}

# Chooses item $3 of the menu $2 places right of "Ablage" with the
# keyboard: a click on the first menu title of window 0 opens "Ablage",
# Right moves $2 menus on, Down $3 - 1 times to the item.
choose_item() {
  local pid=$1 rights=$2 item=$3 id x y
  id=$(xdotool search --onlyvisible --name '^Pictoframe' 2>/dev/null | head -1)
  [ -n "$id" ] || { fail "no window 0 to choose a menu in"; return; }
  x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $4}')
  y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $4}')
  xdotool windowactivate "$id" 2>/dev/null; sleep 0.2
  xdotool mousemove $((x + 20)) $((y + 10)); sleep 0.1; xdotool click 1
  sleep 0.3
  note "menu opened"
  local keys=""
  for _ in $(seq "$rights"); do keys="$keys Right"; done
  for _ in $(seq $((item - 1))); do keys="$keys Down"; done
  xdotool key --delay 50 $keys Return
  note "keys typed"
  sleep 0.3
  settle "$pid"
}

# An item of the menu "Fenstergröße", the sixth menu.
choose_size() { choose_item "$1" 5 "$2"; }

launch() {
  "$exe" "$@" >>"$work/program.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}

# A size with @2 runs the program at scale 2 (QT_SCALE_FACTOR).
for size in ${DESKTOP_TEST_SIZES:-1366x768 1920x1080 2560x1440 3840x2160@2}; do
  start_x
  case $size in *@*) export QT_SCALE_FACTOR=${size#*@} ;; *) unset QT_SCALE_FACTOR ;; esac
  launch "$photo"
  if ! waitfor 150 count_windows "$pid" 4; then
    fail "the program did not show its four windows"
    stop_x
    continue
  fi
  note "windows shown"
  settle "$pid"
  note "settled"
  check_arrangement "$pid" "start-up with the photo"
  check_title_bars "start-up"
  [ -n "${DESKTOP_TEST_VERBOSE:-}" ] && import -window root "/tmp/desktop-test-$size-start.png"
  note "checked"

  # The window-size commands of the issue's screens: the aRGB window to
  # 1280 x 800 (it went off the top), the monochrome one to 1280 x 1280
  # (larger than every screen here), the 16-colour one down to 560 x 384.
  # The smaller screens get all three, the largest the first (the others
  # fit it anyway), the screen at scale 2 none (it checks the start-up
  # arrangement alone), which keeps the test short.
  items="11 4 5"
  case $size in 2560x1440) items=11 ;; *@*) items="" ;; esac
  before=$(geometry "$pid")
  for item in $items; do
    choose_size "$pid" "$item"
    note "item $item chosen"
    check_title_bars "after Fenstergröße item $item"
    # The command lays the windows out again: none covers another.
    check_arrangement "$pid" "after Fenstergröße item $item"
  done
  [ -z "$items" ] || [ "$(geometry "$pid")" != "$before" ] || fail "the window-size commands changed no window"
  if [ "$size" = 1920x1080 ]; then
    # "Fenster anordnen", the first item of the ninth menu (after
    # "Ansicht" and "Monitor"), lays the windows out afresh after the size
    # commands moved them.
    choose_item "$pid" 8 1
    check_arrangement "$pid" "after Fenster anordnen"
  fi

  [ -n "${DESKTOP_TEST_VERBOSE:-}" ] && import -window root "/tmp/desktop-test-$size.png"
  # One Ctrl+Q, with every window open, ends the program within 3 seconds.
  id=$(xdotool search --onlyvisible --name '^Pictoframe' | head -1)
  xdotool windowactivate "$id" 2>/dev/null; sleep 0.2
  xdotool key ctrl+q
  if waitfor 30 sh -c "! kill -0 $pid 2>/dev/null"; then
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "the program ended with status $status after Ctrl+Q"
  else
    fail "one Ctrl+Q did not end the program within 3 seconds"
  fi

  if [ "$size" = 1920x1080 ]; then
    launch "$picture"
    waitfor 150 count_windows "$pid" 4 || fail "no windows after the restart"
    settle "$pid"
    # Every window closed through the window manager (Alt+F4 is openbox's
    # Close): the program keeps running without a window on screen.
    for _ in $(seq 20); do
      id=$(windows "$pid" | head -1)
      [ -n "$id" ] || break
      xdotool windowactivate "$id" 2>/dev/null; sleep 0.2
      xdotool key alt+F4
      waitfor 20 sh -c "! xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -qx $id"
    done
    note "all closed"
    [ -z "$(windows "$pid")" ] || fail "windows left after closing all of them"
    kill -0 "$pid" 2>/dev/null || fail "closing every window ended the program"
    # A second launch hands over and brings every window back.
    "$exe" >>"$work/program.log" 2>&1
    status=$?
    [ "$status" -eq 0 ] || fail "the second launch ended with status $status"
    note "second launch ended"
    waitfor 50 count_windows "$pid" 4 || fail "a second launch did not bring the windows back ($(windows "$pid" | wc -l) shown)"
    [ -n "${DESKTOP_TEST_VERBOSE:-}" ] && import -window root "/tmp/desktop-test-back.png"
    # A launch whose only file does not exist fails.
    "$exe" "$work/fehlt.png" >>"$work/program.log" 2>&1 && fail "a launch with a missing file ended with status 0"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  stop_x
done

if [ "$failures" -gt 0 ]; then
  echo "desktop_test: $failures failures; the program's output:"
  cat "$work/program.log"
  exit 1
fi
echo "desktop_test: passed"
exit 0
