#!/usr/bin/env bash
# The real organizer and Chimewell inside a real X session manager (xsm) under an X server
# with a window manager, on a fresh home and data folder: a note typed into the pin board's
# "new note" dialog, then xsm's logout, which lets the programs ask. The question comes:
# "Abbrechen" keeps the session, the program and the dialog with what was typed (nothing
# in the pin-board file); a second logout answered "Ja" stores the note and both programs
# end with status 0. A second session answered "Nein" stores nothing and the logout goes
# on; a third, ended by xsm's SIGTERM (a logout that allows no question), asks nothing.
# No session xsm saved starts either program again. The pin-board file is read by an
# independent reader.
#   OrganizerLogout.sh <path of Marlevio> <path of Chimewell> <screenshot folder> <line file reader>
set -euo pipefail
PROGRAM=$1 REMINDER=$2 SHOTS=$3 READER=$4
mkdir -p "$SHOTS"
HERE=$(dirname "$0")
. "$HERE/RealProgramSteps.sh"
. "$HERE/../support/XsmSession.sh"

DATA=$WORK/Documents/Marlevio/Daten
# The first start without a printer says so once; the walk is about the logout.
mkdir -p "$WORK/.config/Marlevio"
printf '[PRINTER]\r\nNoticeShown=1\r\n' >"$WORK/.config/Marlevio/Marlevio.ini"

PID="" MAIN="" REMINDER_PID=""
# Both programs join the session that runs; the organizer's note dialog is opened through
# its window and the note typed in.
start_programs() {
  "$REMINDER" & PIDS+=($!); REMINDER_PID=$!
  wait_window 'Chimewell' >/dev/null
  "$PROGRAM" & PIDS+=($!); PID=$!
  MAIN=$(wait_window 'Marlevio Organizer \(64-bit\)')
  wait_idle "$PID"
  timeout 5 xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
  click_and_wait "$MAIN" "$PID" $AUFGABEN "$TAB_STRIP"
  xdotool mousemove --window "$MAIN" $PANE_MENU click 1
  wait_idle "$PID"
  xdotool mousemove --window "$MAIN" $FIRST_ENTRY click 1
  DIALOG=$(wait_window Pinnwand)
  give_focus "$DIALOG"
  xdotool type --delay 20 "$1"
  wait_idle "$PID"
}
question() {
  local box; box=$(wait_window 'Bestätigung')
  wait_idle "$PID"
  import -window "$box" "$SHOTS/logout-question-$1.png"
  give_focus "$box"
}
pins() { [ ! -e "$DATA/Marlevio.pns" ] || /usr/bin/python3 "$READER" pins "$DATA/Marlevio.pns"; }
expect_pins() {
  local now; now=$(pins)
  [ "$now" = "$1" ] || { echo "the pin board holds '$now', not '$1'" >&2; exit 1; }
}
expect_ended() {
  local pid name status
  for pid in "$PID" "$REMINDER_PID"; do
    [ "$pid" = "$PID" ] && name=Marlevio || name=Chimewell
    if ! wait_exit "$pid"; then
      import -window root "$SHOTS/logout-not-ended.png"
      echo "$name did not end with the session" >&2; exit 1
    fi
    status=0; wait "$pid" || status=$?
    [ "$status" -eq 0 ] || { echo "$name ended with status $status" >&2; exit 1; }
  done
  wait_exit "$XSM_PID" || { echo "the session did not end" >&2; exit 1; }
}

step "first session: a note typed, logout, Abbrechen"
start_session
start_programs 'Zahnarzt anrufen'
import -window "$DIALOG" "$SHOTS/logout-note-typed.png"
logout Sitzung1
question abbrechen
xdotool key Escape
confirm_called_off "$SHOTS/logout-called-off.png"
wait_idle "$PID"
wait_idle "$REMINDER_PID"
kill -0 "$PID" || { echo "the organizer ended although the logout was called off" >&2; exit 1; }
kill -0 "$REMINDER_PID" || { echo "Chimewell ended although the logout was called off" >&2; exit 1; }
kill -0 "$XSM_PID" || { echo "the session ended although the logout was called off" >&2; exit 1; }
[ -n "$(windows_named Pinnwand)" ] || { echo "the note dialog closed at Abbrechen" >&2; exit 1; }
import -window "$DIALOG" "$SHOTS/logout-note-kept.png"
expect_pins ""

step "the same session: logout again, Ja"
logout
question ja
xdotool key Return
expect_ended
# What was typed before the first logout: the dialog kept it through "Abbrechen".
[[ "$(pins)" == *"|Zahnarzt anrufen" ]] || { echo "the note is not stored at Ja: '$(pins)'" >&2; exit 1; }
[ "$(pins | grep -c .)" -eq 1 ] || { echo "the pin board holds: $(pins)" >&2; exit 1; }
expect_not_in_saved_session "$PROGRAM" "$REMINDER"
STORED=$(pins)

step "second session: a note typed, logout, Nein"
start_session
start_programs 'Verworfen'
logout Sitzung2
question nein
xdotool key Tab space
expect_ended
expect_pins "$STORED"
expect_not_in_saved_session "$PROGRAM" "$REMINDER"

step "third session: xsm ends it without a question (SIGTERM)"
start_session
start_programs 'Ohne Frage'
kill -TERM "$XSM_PID"
# A question would hold the program until it is answered: it then never ends by itself.
if ! wait_exit "$PID"; then
  box=$(windows_named 'Bestätigung' | head -1)
  [ -z "$box" ] || { import -window "$box" "$SHOTS/logout-unasked.png"; echo "a question where none may be asked" >&2; exit 1; }
fi
expect_ended
expect_pins "$STORED"
echo "the logout asked about the typed note, each answer did what it says; screenshots in $SHOTS"
