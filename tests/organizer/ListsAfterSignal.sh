#!/usr/bin/env bash
# The real organizer under an X server (run inside OwnXvfb.sh, under a window manager when
# there is one): a pin-board note and two groups typed into their dialogs as a user does,
# a third group dialog left open, then the run ended by a signal, as a logout or a shutdown
# ends it. The program ends through its normal close (status 0, no question, the settings
# written) and the files hold the note and the two groups, read by an independent reader;
# the next start shows them. That start is ended by SIGHUP, the one after by SIGINT, each
# through the same close.
#   ListsAfterSignal.sh <path of Marlevio> <screenshot folder> <line file reader>
set -euo pipefail
PROGRAM=$1
SHOTS=$2
READER=$3
mkdir -p "$SHOTS"
. "$(dirname "$0")/RealProgramSteps.sh"

DATA=$WORK/Documents/Marlevio/Daten
INI=$WORK/.config/Marlevio/Marlevio.ini
mkdir -p "$WORK/.config/Marlevio"
printf '[PRINTER]\r\nNoticeShown=1\r\n' >"$INI"

click() { wait_idle "$PID"; xdotool mousemove --window "$MAIN" $1 click 1; }

# Opens a dialog through a pane's menu and types text into it; prints the dialog's id.
open_and_type() {
  local tab=$1 title=$2 text=$3 dialog
  click "$tab"
  click "$PANE_MENU"
  wait_idle "$PID"
  click "$FIRST_ENTRY"
  dialog=$(wait_window "$title")
  give_focus "$dialog"
  xdotool type --delay 20 "$text"
  echo "$dialog"
}
# Sends the signal and waits for the end; fails on a box shown meanwhile or another status.
end_by() {
  local signal=$1 pid=$2 status=0
  kill -s "$signal" "$pid"
  local box; box=$(maybe_window 'Bestätigung|Fehlermeldung|Marlevio Organizer' 1)
  [ -z "$box" ] || { import -window "$box" "$SHOTS/lists-signal-box.png"; echo "a box at $signal" >&2; exit 1; }
  wait_exit "$pid" || { echo "the program did not end at $signal" >&2; exit 1; }
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { echo "the program ended with status $status at $signal" >&2; exit 1; }
}
expect_line() {
  grep -qxF -- "$2" <<<"$1" || { echo "missing '$2' in:" >&2; echo "$1" >&2; exit 1; }
}

step "first start: a note and two groups"
"$PROGRAM" & PIDS+=($!)
PID=$!
MAIN=$(wait_window 'Marlevio Organizer \(64-bit\)')
save_dialog "$(open_and_type "$KONTAKTE" Gruppen Kunden)" Gruppen "$PID"
save_dialog "$(open_and_type "$KONTAKTE" Gruppen Lieferanten)" Gruppen "$PID"
save_dialog "$(open_and_type "$AUFGABEN" Pinnwand 'Zahnarzt anrufen')" Pinnwand "$PID"
# A dialog is open, with text typed, when the session ends.
open_and_type "$KONTAKTE" Gruppen Offen >/dev/null
step "SIGTERM with a group dialog open"
end_by TERM "$PID"

groups=$(/usr/bin/python3 "$READER" groups "$DATA/Marlevio.gps")
pins=$(/usr/bin/python3 "$READER" pins "$DATA/Marlevio.pns")
expect_line "$groups" "0#Kunden"
expect_line "$groups" "0#Lieferanten"
! grep -q Offen <<<"$groups" || { echo "the dialog left open was saved" >&2; exit 1; }
[ "$(grep -c . <<<"$pins")" -eq 1 ] || { echo "the pin board holds: $pins" >&2; exit 1; }
[[ "$pins" == *"|Zahnarzt anrufen" ]] || { echo "the note is '$pins'" >&2; exit 1; }
grep -q '^Left=' "$INI" || { echo "the settings were not written at the end" >&2; exit 1; }

step "second start: the note and the groups shown"
"$PROGRAM" & PIDS+=($!)
PID=$!
MAIN=$(wait_window 'Marlevio Organizer \(64-bit\)')
click_and_wait "$MAIN" "$PID" $AUFGABEN "$TAB_STRIP"
import -window "$MAIN" "$SHOTS/lists-pinboard-after-signal.png"
click_and_wait "$MAIN" "$PID" $KONTAKTE "$TAB_STRIP"
import -window "$MAIN" "$SHOTS/lists-groups-after-signal.png"
rm "$INI"
end_by HUP "$PID"
[ -f "$INI" ] || { echo "the settings were not written at SIGHUP" >&2; exit 1; }

step "third start, ended by SIGINT"
# A shell without job control starts a background command with SIGINT ignored, and the
# program leaves an ignored signal ignored (as under nohup); started from a terminal it
# has SIGINT as Ctrl+C sends it, so this start gets it back before the program runs.
/usr/bin/python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execv(sys.argv[1], sys.argv[1:])' \
  "$PROGRAM" & PIDS+=($!)
PID=$!
MAIN=$(wait_window 'Marlevio Organizer \(64-bit\)')
rm "$INI"
end_by INT "$PID"
[ -f "$INI" ] || { echo "the settings were not written at SIGINT" >&2; exit 1; }
echo "the note and both groups outlived SIGTERM; screenshots in $SHOTS"
