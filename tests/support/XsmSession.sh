# A real X session manager (xsm, from x11-session-utils) for the walks that log out of a
# desktop session, driven as a user drives it. Sourced after RealProgramSteps.sh (its HOME,
# PIDS and window waits); with or without a window manager: every click is given in the
# coordinates of the xsm window it goes to.
command -v xsm >/dev/null || { echo "xsm is missing (scripts/install-deps installs it)" >&2; exit 1; }
# xsm starts nothing of its own; its one start line tells where it listens.
echo "echo \"\$SESSION_MANAGER\" >$WORK/sm-address" >"$WORK/.xsmstartup"

XSM_PID=""
# A manager of its own for each session, as at a login; programs started after it join.
start_session() {
  rm -f "$WORK/sm-address" "$WORK"/.XSM-* 2>/dev/null || true
  xsm >"$WORK/xsm.log" 2>&1 & XSM_PID=$!; PIDS+=($XSM_PID)
  local end=$((EPOCHSECONDS + DEADLINE_S))
  until [ -s "$WORK/sm-address" ]; do
    [ "$EPOCHSECONDS" -lt "$end" ] || { echo "xsm did not start" >&2; cat "$WORK/xsm.log" >&2; exit 1; }
    sleep 0.05
  done
  export SESSION_MANAGER; SESSION_MANAGER=$(cat "$WORK/sm-address")
  XSM_WINDOW=$(wait_window 'xsm: .*')
}
# Waits until xsm has handled what it was sent and its window stands still: a window
# manager places a new window after it is mapped, and a click given before lands beside.
xsm_window_ready() {
  local id=$1 last="" now end=$((EPOCHSECONDS + DEADLINE_S))
  while :; do
    wait_idle "$XSM_PID" || exit 1
    now=$(xwininfo -id "$id" 2>/dev/null | grep -E 'Absolute|Width|Height|Map State' | tr -d ' \n')
    [ -n "$now" ] && [ "$now" = "$last" ] && return 0
    [ "$EPOCHSECONDS" -lt "$end" ] || { echo "xsm's window $id did not settle" >&2; exit 1; }
    last=$now
  done
}
# Brings xsm's window on top, also above a program's window that covers it.
xsm_raise() {
  timeout 5 xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowraise "$1"
}
# Clicks a point of an xsm window, once it is ready, until the click took: the window is
# gone, or the part of it around the point shows the change (a dialog whose buttons go grey
# while the session saves).
click_until_taken() {
  local id=$1 x=$2 y=$3 pattern=$4 part before end=$((EPOCHSECONDS + DEADLINE_S))
  part=$(around "$x" "$y")
  while [ -n "$(windows_named "$pattern")" ]; do
    [ "$EPOCHSECONDS" -lt "$end" ] || { echo "xsm's '$pattern' did not take the click" >&2; exit 1; }
    xsm_window_ready "$id"
    xsm_raise "$id"
    xdotool mousemove --window "$id" "$x" "$y"
    wait_idle "$XSM_PID" || exit 1
    before=$(window_pixels "$id" "$part")
    xdotool click 1
    wait_idle "$XSM_PID" || exit 1
    [ -n "$(windows_named "$pattern")" ] || break
    [ "$(window_pixels "$id" "$part")" = "$before" ] || break
  done
}
# xsm's "Shutdown" > "With Checkpoint", then "Shutdown": a logout that lets the programs
# ask (its interact style "Any" is the default). The session's name is typed at its first
# save only.
logout() {
  # xsm's buttons stay insensitive for a moment after a save that was called off: the menu
  # is opened again until its dialog comes.
  local popup="" end=$((EPOCHSECONDS + DEADLINE_S))
  while [ -z "$popup" ]; do
    [ "$EPOCHSECONDS" -lt "$end" ] || { import -window root "${SHOTS:-$WORK}/xsm-menu.png"; echo "xsm's shutdown dialog did not come" >&2; exit 1; }
    xsm_window_ready "$XSM_WINDOW"
    xsm_raise "$XSM_WINDOW"
    xdotool mousemove --window "$XSM_WINDOW" 140 50 mousedown 1
    wait_idle "$XSM_PID" || exit 1
    xdotool mousemove --window "$XSM_WINDOW" 160 80 mouseup 1
    wait_idle "$XSM_PID" || exit 1
    popup=$(windows_named Shutdown | head -1)
  done
  xsm_window_ready "$popup"
  xsm_raise "$popup"
  if [ -n "${1:-}" ]; then
    xdotool mousemove --window "$popup" 174 19 click 1
    give_focus "$popup"
    xdotool type --delay 20 "$1"
    wait_idle "$XSM_PID" || exit 1
  fi
  click_until_taken "$popup" 49 137 Shutdown
}
# After a program called the logout off, xsm names it in "Save Failure"; its OK goes back
# to the session.
confirm_called_off() {
  local failed height; failed=$(wait_window 'Save Failure')
  xsm_window_ready "$failed"
  import -window "$failed" "$1"
  # The list grows with the names in it; OK stands at the bottom left.
  height=$(xwininfo -id "$failed" | sed -n 's/^ *Height: //p')
  click_until_taken "$failed" 20 $((height - 17)) 'Save Failure'
  local end=$((EPOCHSECONDS + DEADLINE_S))
  while [ -n "$(windows_named 'Save Failure')" ]; do
    [ "$EPOCHSECONDS" -lt "$end" ] || { echo "xsm's Save Failure did not close" >&2; exit 1; }
    sleep 0.05
  done
}
# The session xsm saved at the logout: a client that asked to be started again stands in
# it with its restart command and style.
expect_not_in_saved_session() {
  local saved; saved=$(ls "$WORK"/.XSM-Sitzung* 2>/dev/null | head -1)
  [ -n "$saved" ] || { echo "xsm saved no session" >&2; ls -a "$WORK" >&2; exit 1; }
  local name
  for name in "$@"; do
    if grep -aqF -- "$name" "$saved"; then
      echo "the saved session would start $name again:" >&2; cat -v "$saved" >&2; exit 1
    fi
  done
}
