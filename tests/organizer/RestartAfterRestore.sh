#!/usr/bin/env bash
# The real organizer under an X server (run inside OwnXvfb.sh): a restore through the
# backup window, clicked and answered as a user does, ends the program with its message,
# and the program then starts itself again on the restored files. The new instance is a
# new process that shows its main window (no "already running" box: the old one let go of
# its locks first) and its task list shows the task only the backup held.
#   RestartAfterRestore.sh <path of Marlevio> <screenshot folder>
set -euo pipefail
PROGRAM=$1
SHOTS=$2
mkdir -p "$SHOTS"
. "$(dirname "$0")/RealProgramSteps.sh"

DATA=$WORK/Documents/Marlevio/Daten
BACKUP=$WORK/Sicherung/Marlevio_Backup
mkdir -p "$WORK/.config/Marlevio" "$BACKUP"
printf '[PRINTER]\r\nNoticeShown=1\r\n[BACKUP]\r\nPath=%s\r\nName=Marlevio_Backup\r\n' "$WORK/Sicherung" \
  >"$WORK/.config/Marlevio/Marlevio.ini"

step "first start"
# A first start makes the data files; the backup is a copy of them with one task more.
"$PROGRAM" & PIDS+=($!)
FIRST_PID=$!
FIRST=$(wait_window 'Marlevio Organizer \(64-bit\)')
quit_program "$FIRST" "$FIRST_PID"
cp "$DATA"/* "$BACKUP"/
/usr/bin/python3 - "$BACKUP/Marlevio.tas" <<'PY'
import sys
def s(text, cap):
    b = text.encode('cp1252')[:cap]
    return bytes([len(b)]) + b + bytes(cap - len(b))
with open(sys.argv[1], 'wb') as f:
    f.write(s('000001', 6) + s('Aus der Sicherung', 255) + s('Normal', 25) + s('0 %', 5) + s('', 10) + s('', 10))
PY

step "second start, then the restore"
"$PROGRAM" & PIDS+=($!)
OLD_PID=$!
MAIN=$(wait_window 'Marlevio Organizer \(64-bit\)')
# "Datensicherung" in the Extras tool bar of the 1000 x 700 window, once the start has settled.
wait_idle "$OLD_PID"
xdotool mousemove --window "$MAIN" 775 75 click 1
BOX=$(wait_window 'Datensicherung')
# The tab "Daten wieder herstellen"; the folder is the one of the settings, all kinds ticked.
click_and_wait "$BOX" "$OLD_PID" 184 56
import -window "$BOX" "$SHOTS/restore-window.png"
xdotool mousemove --window "$BOX" 248 311 click 1
step "restore chosen"
question=$(wait_window 'Bestätigung')
press_return "$question"
step "restore confirmed"
done_box=$(wait_window 'Information')
import -window "$done_box" "$SHOTS/restore-done.png"
press_return "$done_box"

step "restore done, waiting for the old instance to end"
wait_exit "$OLD_PID" || { echo "the old instance did not end" >&2; exit 1; }
step "old instance ended, waiting for the new one"
NEW=$(wait_window 'Marlevio Organizer \(64-bit\)')
NEW_PID=$(xprop -id "$NEW" _NET_WM_PID | awk '{print $3}')
PIDS+=("$NEW_PID")
[ -n "$NEW_PID" ] && [ "$NEW_PID" != "$OLD_PID" ] || { echo "no new instance (pid '$NEW_PID')" >&2; exit 1; }
cmp -s "$BACKUP/Marlevio.tas" "$DATA/Marlevio.tas" || { echo "the task file was not restored" >&2; exit 1; }
# Looked for once the new start has settled, when a box would have come.
wait_idle "$NEW_PID"
refused=$(windows_named 'Information|Hinweis|Fehlermeldung' | head -1)
[ -z "$refused" ] || { import -window "$refused" "$SHOTS/restart-box.png"; echo "the new instance showed a box" >&2; exit 1; }
kill -0 "$NEW_PID" || { echo "the new instance ended" >&2; exit 1; }
# The tasks tab shows the task the backup held.
click_and_wait "$NEW" "$NEW_PID" 199 14 "$TAB_STRIP"
import -window "$NEW" "$SHOTS/restarted-tasks.png"
quit_program "$NEW" "$NEW_PID"
echo "restarted as process $NEW_PID after the restore; screenshots in $SHOTS"
