#!/usr/bin/env bash
# A window holding typed input (typed_input_session_client) inside a real X session manager
# (xsm) under an X server. The logout lets the program ask, and the question comes:
# "Abbrechen" keeps the session and the input, "Ja" stores it and the logout goes on,
# "Nein" drops it. A logout that allows no question (xsm's own end at SIGTERM) asks
# nothing. The session xsm saved holds no restart of the program.
#   TypedInputSession.sh <path of typed_input_session_client> <screenshot folder>
set -euo pipefail
CLIENT=$1
SHOTS=$2
mkdir -p "$SHOTS"
HERE=$(dirname "$0")
. "$HERE/../organizer/RealProgramSteps.sh"
. "$HERE/../support/XsmSession.sh"

OUT=$WORK/client.out
start_client() {
  "$CLIENT" >"$OUT" & PIDS+=($!); PID=$!
  local note; note=$(wait_window Notiz)
  give_focus "$note"
  xdotool type --delay 20 "$1"
}
question() {
  local box; box=$(wait_window 'Bestätigung')
  import -window "$box" "$SHOTS/session-question-$1.png"
  give_focus "$box"
}
expect_ended() {
  local status=0
  wait_exit "$PID" || { echo "the program did not end with the session" >&2; exit 1; }
  wait "$PID" || status=$?
  [ "$status" -eq 0 ] || { echo "the program ended with status $status" >&2; exit 1; }
  wait_exit "$XSM_PID" || { echo "the session did not end" >&2; exit 1; }
}

step "first session: typed, logout, Abbrechen"
start_session
start_client 'Zahnarzt anrufen'
logout Sitzung1
question abbrechen
xdotool key Escape
confirm_called_off "$SHOTS/session-called-off.png"
wait_idle "$PID"
kill -0 "$PID" || { echo "the program ended although the logout was called off" >&2; exit 1; }
kill -0 "$XSM_PID" || { echo "the session ended although the logout was called off" >&2; exit 1; }
! grep -q STORED "$OUT" || { echo "stored at Abbrechen" >&2; exit 1; }

step "the same session: logout again, Ja"
logout
question ja
xdotool key Return
expect_ended
grep -qx 'STORED Zahnarzt anrufen' "$OUT" || { echo "not stored at Ja:" >&2; cat "$OUT" >&2; exit 1; }
expect_not_in_saved_session "$CLIENT" typed_input_session_client

step "second session: typed, logout, Nein"
start_session
start_client 'Verworfen'
logout Sitzung2
question nein
xdotool key Tab space
expect_ended
! grep -q STORED "$OUT" || { echo "stored at Nein" >&2; exit 1; }
grep -qx SAVED "$OUT" || { echo "the save request did not go on after Nein" >&2; exit 1; }
expect_not_in_saved_session "$CLIENT" typed_input_session_client

step "third session: xsm ends it without a question (SIGTERM)"
start_session
start_client 'Ohne Frage'
kill -TERM "$XSM_PID"
box=$(maybe_window 'Bestätigung' 3)
[ -z "$box" ] || { import -window "$box" "$SHOTS/session-unasked.png"; echo "a question where none may be asked" >&2; exit 1; }
expect_ended
! grep -q STORED "$OUT" || { echo "stored without a question" >&2; exit 1; }
echo "the logout asked about the typed input, each answer did what it says; screenshots in $SHOTS"
