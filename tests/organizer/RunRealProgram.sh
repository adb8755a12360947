#!/usr/bin/env bash
# Starts the real organizer on an empty data folder under an X server (run inside
# xvfb-run): measures the time until its first window and its main window appear, checks
# the main window's title, writes a screenshot of each of the four tabs at the default
# size (1000 x 700) and of the appointments tab at 1280 x 800, and checks that a second
# start is told off and ends while the first runs on. Without a printer the no-printer
# notice comes once the window is up, at the first start only. Last, a start on 120 past
# appointments shows the start-up notice painted (not black) while it waits for the user.
#   RunRealProgram.sh <path of Marlevio> <screenshot folder>
set -euo pipefail
PROGRAM=$1
SHOTS=$2
mkdir -p "$SHOTS"
. "$(dirname "$0")/RealProgramSteps.sh"

step "first start"
start=$(now_ms)
"$PROGRAM" & PIDS+=($!)
MAIN_PID=$!
MAIN=$(wait_window 'Marlevio Organizer \(64-bit\)')
t_main=$(( $(now_ms) - start ))

title=$(xwininfo -id "$MAIN" | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')
[ "$title" = "Marlevio Organizer (64-bit)" ] || { echo "title is '$title'" >&2; exit 1; }

for f in Marlevio.pcs Marlevio.ter Marlevio.tas Marlevio.con; do
  [ -f "$WORK/Documents/Marlevio/Daten/$f" ] || { echo "$f missing" >&2; exit 1; }
done

step "main window up after ${t_main} ms"
# The no-printer notice comes after the window and its files, so it never holds up a start.
if has_printer; then
  wait_idle "$MAIN_PID"
  notice=$(windows_named 'Information' | head -1)
  [ -z "$notice" ] || { echo "a notice although a printer is set up" >&2; exit 1; }
else
  notice=$(wait_window 'Information') || { echo "no notice on the first start without a printer" >&2; exit 1; }
  import -window "$notice" "$SHOTS/no-printer-notice.png"
  press_return "$notice"
fi

step "the four tabs"
# Tab centres in the window (Tahoma 8 bold captions from x = 14, 10 pixels apart).
size=$(xwininfo -id "$MAIN" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$size" = "1000x700" ] || { echo "the window opened at $size" >&2; exit 1; }
tabs=("47 14 termine" "120 14 kontakte" "199 14 aufgaben" "283 14 dokumente")
# Each picture once the tab is drawn: the tab strip shows another tab chosen than before
# the click (the first tab is the one shown already) and the program is idle.
wait_idle "$MAIN_PID"
i=0
for tab in "${tabs[@]}"; do
  read -r x y name <<<"$tab"
  if [ "$i" -eq 0 ]; then
    xdotool mousemove --window "$MAIN" "$x" "$y" click 1
    wait_idle "$MAIN_PID"
  else
    click_and_wait "$MAIN" "$MAIN_PID" "$x" "$y" "$TAB_STRIP"
  fi
  import -window "$MAIN" "$SHOTS/$i-$name.png"
  i=$((i + 1))
done
click_and_wait "$MAIN" "$MAIN_PID" 47 14 "$TAB_STRIP"
cp "$SHOTS/0-termine.png" "$SHOTS/termine-1000x700.png"
# On the whole screen, so the picture holds the whole window.
xdotool windowmove "$MAIN" 0 0
xdotool windowsize --sync "$MAIN" 1280 800 2>/dev/null || xdotool windowsize "$MAIN" 1280 800
wait_idle "$MAIN_PID"
import -window "$MAIN" "$SHOTS/termine-1280x800.png"
xdotool windowsize --sync "$MAIN" 1000 700 2>/dev/null || xdotool windowsize "$MAIN" 1000 700
wait_idle "$MAIN_PID"

step "a second start"
# A second start shows its message and ends; the first keeps running.
"$PROGRAM" & SECOND=$!
PIDS+=($SECOND)
box=$(wait_window 'Marlevio Organizer|Information|Hinweis')
import -window "$box" "$SHOTS/second-start.png"
press_return "$box"
wait_exit "$SECOND" || { echo "second start still runs" >&2; exit 1; }
kill -0 "$MAIN_PID" || { echo "first instance ended" >&2; exit 1; }
quit_program "$MAIN" "$MAIN_PID"

step "the next start"
# The next start without a printer shows no notice: the settings remember it.
"$PROGRAM" & PIDS+=($!)
NEXT_PID=$!
NEXT=$(wait_window 'Marlevio Organizer \(64-bit\)')
# Looked for once the start has settled, when the notice would have come.
wait_idle "$NEXT_PID"
again=$(windows_named 'Information' | head -1)
[ -z "$again" ] || { echo "the no-printer notice came again" >&2; exit 1; }
grep -qi '^NoticeShown=1' "$WORK/.config/Marlevio/Marlevio.ini" || has_printer ||
  { echo "the settings do not remember the notice" >&2; exit 1; }
quit_program "$NEXT" "$NEXT_PID"

step "a start on 120 past appointments"
# 120 past appointments: the start-up notice is painted while the organizer waits on it.
/usr/bin/python3 - "$WORK/Documents/Marlevio/Daten/Marlevio.ter" <<'PY'
import struct, sys
def s(text, cap):
    b = text.encode('cp1252')[:cap]
    return bytes([len(b)]) + b + bytes(cap - len(b))
with open(sys.argv[1], 'wb') as f:
    for i in range(1, 121):
        day = '%02d.01.2020' % (1 + i % 28)
        f.write(s('%06d' % i, 6) + s(day, 10) + s('10:00', 5) + struct.pack('<i', 60)
                + s('Berger, Anna, Kiel', 200) + s('Alter Termin %d' % i, 255) + b'\0\0'
                + s(day, 10) + s('09:45', 5))
PY
"$PROGRAM" & PIDS+=($!)
LAST_PID=$!
LAST=$(wait_window 'Marlevio Organizer \(64-bit\)')
check=$(wait_window 'Marlevio Organizer')
# Looked at until it is painted (a bright box, not the black of an unpainted window).
end=$((EPOCHSECONDS + DEADLINE_S))
while :; do
  import -window "$check" "$SHOTS/past-appointments-notice.png"
  brightness=$(convert "$SHOTS/past-appointments-notice.png" -colorspace Gray -format '%[fx:mean]' info:)
  awk -v b="$brightness" 'BEGIN { exit !(b > 0.5) }' && break
  [ "$EPOCHSECONDS" -lt "$end" ] || { echo "the notice is not painted (mean brightness $brightness)" >&2; exit 1; }
  sleep 0.1
done
import -window root "$SHOTS/past-appointments-screen.png"
give_focus "$check"
xdotool key Escape
quit_program "$LAST" "$LAST_PID"

echo "main window after ${t_main} ms" | tee "$SHOTS/start-time.txt"
echo "screenshots in $SHOTS"
