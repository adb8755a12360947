# What the walks of the real organizer under an X server share: a home of their own, the
# processes they started (ended on exit), and finding, pressing and clicking windows as a
# user does. Sourced by the scripts beside it.
WORK=$(mktemp -d /tmp/marlevio-xvfb-XXXXXX)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

export HOME=$WORK XDG_CONFIG_HOME=$WORK/.config XDG_DATA_HOME=$WORK/.local/share
export XDG_DOCUMENTS_DIR=$WORK/Documents XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$WORK/Documents" "$WORK/.config" "$WORK/runtime"
chmod 700 "$WORK/runtime"
unset QT_QPA_PLATFORM

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# How long a walk waits for a window or for a program's end before that counts as failed.
# Each wait ends the moment its state is there, so this is only a safety net: on a machine
# busy with other programs a step took five times as long as alone.
DEADLINE_S=60
# Waits for a visible window whose name matches; prints its id.
# One xwininfo call per round keeps the polling cheap, so the measured times are the
# program's and not the script's.
wait_window() {
  local pattern=$1 id end=$((EPOCHSECONDS + DEADLINE_S))
  while [ "$EPOCHSECONDS" -lt "$end" ]; do
    for id in $(xwininfo -root -tree 2>/dev/null | grep -E "^ +0x[0-9a-f]+ \"($pattern)\": \(" | awk '{print $1}' || true); do
      if [[ "$(xwininfo -id "$id" 2>/dev/null)" == *"Map State: IsViewable"* ]]; then
        echo "$id"; return 0
      fi
    done
    sleep 0.005
  done
  echo "no window matching '$pattern'" >&2
  return 1
}
# Waits for the process to end; false when it still runs at the deadline.
wait_exit() {
  local pid=$1 end=$((EPOCHSECONDS + DEADLINE_S))
  while kill -0 "$pid" 2>/dev/null; do
    [ "$EPOCHSECONDS" -lt "$end" ] || return 1
    sleep 0.01
  done
  return 0
}

# Without a window manager a window takes the keyboard only when it is given the focus.
# `windowfocus --sync` waits for the focus to arrive and has no limit of its own: a focus
# that goes elsewhere meanwhile would hold the walk until the test's timeout, so each try
# is bounded and the focus is asked again, until the walk's deadline.
give_focus() {
  local end=$((EPOCHSECONDS + DEADLINE_S))
  while [ "$EPOCHSECONDS" -lt "$end" ]; do
    timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null && return 0
  done
  echo "window $1 did not take the focus" >&2
  return 0
}
press_return() {
  give_focus "$1"
  xdotool key Return
}
# What a walk is doing, with the time, on the test's output: a walk that stops shows where.
step() { echo "$(date +%T.%3N) $*" >&2; }

# Whether the system has a printer; without one the notice is expected at the first start.
has_printer() { command -v lpstat >/dev/null 2>&1 && lpstat -a 2>/dev/null | grep -q .; }
# The window ids matching a name that are mapped now.
windows_named() {
  local pattern=$1 id
  for id in $(xwininfo -root -tree 2>/dev/null | grep -E "^ +0x[0-9a-f]+ \"($pattern)\": \(" | awk '{print $1}' || true); do
    [[ "$(xwininfo -id "$id" 2>/dev/null)" == *"Map State: IsViewable"* ]] && echo "$id"
  done
  return 0
}
# Waits up to the given seconds for a window; prints its id, or nothing.
maybe_window() {
  local pattern=$1 seconds=$2 i
  for i in $(seq 1 $((seconds * 20))); do
    local id; id=$(windows_named "$pattern" | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 0
}
# Waits until the program has handled what it was sent: its main thread asleep in the
# event loop and no CPU time used over three looks in a row, or, given a span in ms, over
# at least that long (a span over a period of the program's own timers has their tick
# in it: a tick due meanwhile ran, or the program would have been seen busy). What the
# walks do next (a click on a place, a look at the window, the frame read back) goes by
# the state the program is in, not by how fast a machine got there.
# (Read with the shell's own means: a tool started per look would keep a busy machine
# busier and make each look slow.)
wait_idle() {
  local pid=$1 span=${2:-0} end=$((EPOCHSECONDS + DEADLINE_S)) last="" now same=0 since=0 ms stat
  local -a fields
  while :; do
    { read -r stat <"/proc/$pid/stat"; } 2>/dev/null || { echo "process $pid is gone" >&2; return 1; }
    # After the name in parentheses: the state, then utime and stime as the 12th and 13th.
    read -r -a fields <<<"${stat##*) }"
    now="${fields[0]} $((fields[11] + fields[12]))"
    ms=${EPOCHREALTIME/./}
    ms=$((ms / 1000))
    if [ "${fields[0]}" = S ] && [ "$now" = "$last" ]; then
      same=$((same + 1))
    else
      same=0
      since=$ms
    fi
    [ "$same" -ge 3 ] && [ $((ms - since)) -ge "$span" ] && return 0
    [ "$EPOCHSECONDS" -lt "$end" ] || { echo "process $pid stayed busy" >&2; return 1; }
    last=$now
    sleep 0.03
  done
}
# A fingerprint of what the window shows now, of the whole window or of a part of it
# ("WxH+X+Y"). A part keeps a blinking text cursor elsewhere in the window out.
window_pixels() {
  local crop=()
  [ -z "${2:-}" ] || crop=(-crop "$2")
  import -window "$1" "${crop[@]}" -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}
# The tab strip of the main window: which tab is chosen shows there.
TAB_STRIP=400x30+0+0
# A part of 120 x 120 pixels around a point of a window, for window_pixels.
around() { echo "120x120+$(($1 > 60 ? $1 - 60 : 0))+$(($2 > 60 ? $2 - 60 : 0))"; }
# Waits until the program is idle and the part of its window shows something else than
# the fingerprint before (the effect of a click) and the same in two looks in a row;
# prints the new fingerprint.
wait_painted() {
  local id=$1 pid=$2 before=$3 part=${4:-} end=$((EPOCHSECONDS + DEADLINE_S)) last="" now
  while :; do
    wait_idle "$pid" || return 1
    now=$(window_pixels "$id" "$part")
    [ "$now" = "$last" ] && [ "$now" != "$before" ] && { echo "$now"; return 0; }
    [ "$EPOCHSECONDS" -lt "$end" ] || { echo "window $id did not show the change at $part" >&2; return 1; }
    last=$now
  done
}
# Clicks a point of a window whose click changes what the window shows around it (or in
# the given part), and returns once that change is drawn. The pointer is there first, so
# a change it brings by itself (a hover look) is already in the picture of before.
click_and_wait() {
  local id=$1 pid=$2 x=$3 y=$4 part=${5:-} before
  [ -n "$part" ] || part=$(around "$x" "$y")
  xdotool mousemove --window "$id" "$x" "$y"
  wait_idle "$pid" || return 1
  before=$(window_pixels "$id" "$part")
  xdotool click 1
  wait_painted "$id" "$pid" "$before" "$part" >/dev/null
}
# Ends the program as a user does: "Beenden", then "Ja" to the question. The click comes
# once the program is idle; should it still meet a window not ready for it, it is given
# again until the question is there (a click while the question is open goes nowhere).
quit_program() {
  local main=$1 pid=$2 width question="" end=$((EPOCHSECONDS + DEADLINE_S))
  wait_idle "$pid" || true
  width=$(xwininfo -id "$main" | sed -n 's/^ *Width: //p')
  while [ -z "$question" ] && [ "$EPOCHSECONDS" -lt "$end" ]; do
    xdotool mousemove --window "$main" $((width - 35)) 60 click 1
    wait_idle "$pid" || true
    question=$(maybe_window 'Bestätigung|Marlevio Organizer' 2)
  done
  [ -n "$question" ] || { echo "no window matching 'Bestätigung|Marlevio Organizer'" >&2; exit 1; }
  press_return "$question"
  wait_exit "$pid" && return 0
  echo "the program did not end" >&2
  exit 1
}
# The tab bar and the menu buttons of the 1000 x 700 window: "Kontakte", "Aufgaben", the
# groups' and the pin board's menu button (both at the right end of their pane's title)
# and the first entry of the menu they open.
KONTAKTE="120 14"; AUFGABEN="199 14"; PANE_MENU="980 165"; FIRST_ENTRY="925 201"
# "Speichern", once the dialog's rule had the time to enable it (the program given by its
# PID idle over a tick of its 300 ms enabling timer): Enter in the group dialog, a click in
# the note dialog (Enter is a line break in the note).
#   save_dialog <dialog window> <title> <PID>
save_dialog() {
  local dialog=$1 pid=$3
  wait_idle "$pid" 400
  if [ "$2" = Pinnwand ]; then
    xdotool mousemove --window "$dialog" 99 147 click 1
  else
    press_return "$dialog"
  fi
  local end=$((EPOCHSECONDS + DEADLINE_S))
  while [ -n "$(windows_named "$2")" ]; do
    [ "$EPOCHSECONDS" -lt "$end" ] || { echo "the dialog '$2' did not close" >&2; exit 1; }
    sleep 0.05
  done
}
