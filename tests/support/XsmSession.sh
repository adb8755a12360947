# A real X session manager (xsm, from x11-session-utils) for the walks that log out of a
# desktop session, driven as a user drives it. Sourced after RealProgramSteps.sh (its HOME,
# PIDS and window waits); runs without a window manager, so xsm's windows stand where it
# puts them.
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
# xsm's "Shutdown" > "With Checkpoint", then "Shutdown": a logout that lets the programs
# ask (its interact style "Any" is the default). The session's name is typed at its first
# save only.
logout() {
  # xsm's buttons stay insensitive for a moment after a save that was called off: the menu
  # is opened again until its dialog comes.
  local popup="" try
  for try in 1 2 3 4 5; do
    xdotool windowraise "$XSM_WINDOW"
    xdotool mousemove --window "$XSM_WINDOW" 140 50 mousedown 1
    sleep 0.5
    xdotool mousemove 160 80 mouseup 1
    popup=$(maybe_window Shutdown 5)
    [ -n "$popup" ] && break
    import -window root "$WORK/xsm-menu-$try.png"
  done
  [ -n "$popup" ] || { echo "xsm's shutdown dialog did not come" >&2; exit 1; }
  xdotool windowraise "$popup"
  if [ -n "${1:-}" ]; then
    xdotool mousemove --window "$popup" 174 19 click 1
    give_focus "$popup"
    xdotool type --delay 20 "$1"
  fi
  xdotool mousemove --window "$popup" 49 137 click 1
}
# After a program called the logout off, xsm names it in "Save Failure"; its OK goes back
# to the session.
confirm_called_off() {
  local failed height; failed=$(wait_window 'Save Failure')
  import -window "$failed" "$1"
  # The list grows with the names in it; OK stands at the bottom left.
  height=$(xwininfo -id "$failed" | sed -n 's/^ *Height: //p')
  xdotool mousemove --window "$failed" 20 $((height - 17)) click 1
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
