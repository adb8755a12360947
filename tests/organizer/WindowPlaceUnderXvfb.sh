#!/usr/bin/env bash
# The organizer's window on a desktop with a window manager (run under one, see
# WithWindowManager.sh), started for real on an empty data folder:
#   WindowPlaceUnderXvfb.sh starts <path of Marlevio> [screenshot folder]
#     five starts and ends in a row: the window comes back each time exactly where it was
#     closed (the same left and top on the screen and in Marlevio.ini); F1 opens the help
#     window whole on the screen; a stored place that fits comes back exactly.
#   WindowPlaceUnderXvfb.sh small <path of Marlevio> [screenshot folder]
#     a screen of the designed window size itself (1000 x 700): the whole window with its
#     frame lies on the screen, in the normal state and maximised, also when the stored
#     place lies beyond the screen, and after it is restored from the maximised state.
# The screen of each state goes to the screenshot folder as window-place-<state>.png.
set -euo pipefail
MODE=$1
PROGRAM=$2
SHOTS=${3:-}
. "$(dirname "$0")/RealProgramSteps.sh"
INI=$WORK/.config/Marlevio/Marlevio.ini

fail() { echo "FAIL $*" >&2; exit 1; }
# Settings of the test's own: no printer notice in the way of the starts.
settings() {
  mkdir -p "$(dirname "$INI")"
  {
    echo "[PRINTER]"
    echo "NoticeShown=1"
    if [ $# -gt 0 ]; then printf '%s\n' "$@"; fi
  } >"$INI"
}
ini_value() { sed -n "s/^$1=//p" "$INI" | tr -d '\r'; }
screen_size() { xdpyinfo | awk '/dimensions:/{print $2}'; }
# The window with its frame on the screen: "left top right bottom" (right and bottom
# exclusive), from the inside's place and the frame's extents.
frame_rect() {
  local id=$1 info x y w h l r t b
  info=$(xwininfo -id "$id")
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS |
    sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p')
  echo "$((x - ${l:-0})) $((y - ${t:-0})) $((x + w + ${r:-0})) $((y + h + ${b:-0}))"
}
# Waits until the command succeeds; fails the walk with the text at the deadline.
wait_until() {
  local what=$1 end=$((EPOCHSECONDS + DEADLINE_S))
  shift
  until "$@"; do
    [ "$EPOCHSECONDS" -lt "$end" ] || fail "$what"
    sleep 0.05
  done
}
is_active() { xprop -root _NET_ACTIVE_WINDOW | grep -qi "$(printf '0x%x' "$1")"; }
start_program() {
  "$PROGRAM" & PIDS+=($!)
  PID=$!
  MAIN=$(wait_window 'Marlevio Organizer \(64-bit\)')
  # Placed by the window manager, then activated, which fits it once the frame is known:
  # read once that is done.
  wait_until "the window did not become active" is_active "$MAIN"
  wait_idle "$PID"
}
on_screen() {
  local what=$1 left top right bottom sw sh
  read -r left top right bottom < <(frame_rect "$MAIN")
  IFS=x read -r sw sh < <(screen_size)
  echo "$what: frame $left,$top to $right,$bottom on ${sw}x${sh}"
  [ -z "$SHOTS" ] || { mkdir -p "$SHOTS"; import -window root "$SHOTS/window-place-${what// /-}.png"; }
  [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le "$sw" ] && [ "$bottom" -le "$sh" ] ||
    fail "$what: the window is not whole on the screen"
}

case $MODE in
starts)
  settings
  first=""
  for n in 1 2 3 4 5; do
    start_program
    read -r left top _ _ < <(frame_rect "$MAIN")
    if [ "$n" = 3 ]; then
      # F1 opens the help window, whole on the screen.
      give_focus "$MAIN"
      xdotool key F1
      HELP=$(wait_window '.* - Hilfe')
      wait_idle "$PID"
      read -r hl ht hr hb < <(frame_rect "$HELP")
      IFS=x read -r sw sh < <(screen_size)
      echo "help window: $hl,$ht to $hr,$hb on ${sw}x${sh}"
      [ "$hl" -ge 0 ] && [ "$ht" -ge 0 ] && [ "$hr" -le "$sw" ] && [ "$hb" -le "$sh" ] ||
        fail "the help window is not whole on the screen"
      # Closed as a user does (openbox's Alt+F4 asks the window to close).
      timeout 5 xdotool windowactivate --sync "$HELP" 2>/dev/null || true
      xdotool key alt+F4
      help_gone() { [ -z "$(windows_named '.* - Hilfe')" ]; }
      wait_until "the help window did not close" help_gone
    fi
    quit_program "$MAIN" "$PID"
    stored="$(ini_value Left),$(ini_value Top)"
    echo "start $n: frame at $left,$top; stored Left,Top = $stored"
    [ -n "$first" ] || first="$left,$top $stored"
    [ "$left,$top $stored" = "$first" ] || fail "start $n: the window moved ($left,$top $stored, first $first)"
  done
  [ "$first" = "2,8 2,8" ] || fail "the default place is left 2, top 8 (got $first)"
  # A stored place that fits with the real frame, though not with the frame assumed before
  # the first show, comes back exactly, and is stored so again.
  settings "[WINDOW]" "Maximized=0" "Left=100" "Top=70" "Width=1000" "Height=700"
  start_program
  read -r left top _ _ < <(frame_rect "$MAIN")
  quit_program "$MAIN" "$PID"
  stored="$(ini_value Left),$(ini_value Top)"
  echo "stored place 100,70: frame at $left,$top; stored Left,Top = $stored"
  [ "$left,$top $stored" = "100,70 100,70" ] || fail "a stored place that fits moved ($left,$top $stored)"
  ;;
small)
  settings
  start_program
  on_screen "normal state"
  quit_program "$MAIN" "$PID"
  # Stored by a larger screen, beyond this one's edges.
  settings "[WINDOW]" "Maximized=0" "Left=600" "Top=500" "Width=1200" "Height=900"
  start_program
  on_screen "stored on a larger screen"
  quit_program "$MAIN" "$PID"
  settings "[WINDOW]" "Maximized=1" "Left=2" "Top=8" "Width=1000" "Height=700"
  start_program
  on_screen "maximised"
  # Restored as a user does it, by a double click on the title bar: the frame it gets back
  # lies whole on the screen too.
  xdotool mousemove 500 8 click --repeat 2 --delay 80 1
  not_maximised() { ! xprop -id "$MAIN" _NET_WM_STATE | grep -q MAXIMIZED; }
  wait_until "the double click did not restore the window" not_maximised
  wait_idle "$PID"
  on_screen "un-maximised"
  quit_program "$MAIN" "$PID"
  ;;
*) echo "usage: WindowPlaceUnderXvfb.sh starts|small <path of Marlevio>" >&2; exit 2 ;;
esac
echo "ok"
