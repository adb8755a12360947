#!/usr/bin/env bash
# Starts the real organizer on an empty data folder under an X server (run inside
# xvfb-run): measures the time until its first window and its main window appear, checks
# the main window's title, writes a screenshot of each of the four tabs, and checks that a
# second start is told off and ends while the first runs on.
#   RunRealProgram.sh <path of Marlevio> <screenshot folder>
set -euo pipefail
PROGRAM=$1
SHOTS=$2
mkdir -p "$SHOTS"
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
# Waits up to 10 s for a visible window whose name matches; prints its id.
# One xwininfo call per round keeps the polling cheap, so the measured times are the
# program's and not the script's.
wait_window() {
  local pattern=$1 i id
  for i in $(seq 1 2000); do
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

# Without a window manager a window takes the keyboard only when it is given the focus.
press_return() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key Return
}

start=$(now_ms)
"$PROGRAM" & PIDS+=($!)
MAIN_PID=$!
first=$(wait_window 'Marlevio Organizer \(64-bit\)|Information|Fehlermeldung')
t_first=$(( $(now_ms) - start ))
# Without a printer the start shows the no-printer notice before the window; it is
# answered as the user would.
if [ "$(xdotool getwindowname "$first")" != "Marlevio Organizer (64-bit)" ]; then
  press_return "$first"
fi
MAIN=$(wait_window 'Marlevio Organizer \(64-bit\)')
t_main=$(( $(now_ms) - start ))

title=$(xwininfo -id "$MAIN" | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')
[ "$title" = "Marlevio Organizer (64-bit)" ] || { echo "title is '$title'" >&2; exit 1; }

for f in Marlevio.pcs Marlevio.ter Marlevio.tas Marlevio.con; do
  [ -f "$WORK/Documents/Marlevio/Daten/$f" ] || { echo "$f missing" >&2; exit 1; }
done

# Tab centres in the window (Tahoma 8 bold captions from x = 14, 10 pixels apart).
tabs=("47 14 termine" "120 14 kontakte" "199 14 aufgaben" "283 14 dokumente")
i=0
for tab in "${tabs[@]}"; do
  read -r x y name <<<"$tab"
  xdotool mousemove --window "$MAIN" "$x" "$y" click 1
  sleep 0.6
  import -window "$MAIN" "$SHOTS/$i-$name.png"
  i=$((i + 1))
done
xdotool mousemove --window "$MAIN" 47 14 click 1

# A second start shows its message and ends; the first keeps running.
"$PROGRAM" & SECOND=$!
PIDS+=($SECOND)
box=$(wait_window 'Marlevio Organizer|Information|Hinweis')
import -window "$box" "$SHOTS/second-start.png"
press_return "$box"
for _ in $(seq 1 300); do kill -0 "$SECOND" 2>/dev/null || break; sleep 0.01; done
if kill -0 "$SECOND" 2>/dev/null; then echo "second start still runs" >&2; exit 1; fi
kill -0 "$MAIN_PID" || { echo "first instance ended" >&2; exit 1; }

echo "first window after ${t_first} ms, main window after ${t_main} ms" | tee "$SHOTS/start-time.txt"
echo "screenshots in $SHOTS"
