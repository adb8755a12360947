#!/usr/bin/env bash
# Two real organizers on one data folder, as on two PCs of a small office (run inside
# OwnXvfb.sh, under a window manager when there is one): each its own home, settings and
# runtime folder, the second one's documents folder pointed at the first one's, so both
# work in one data folder. Each adds a group and a pin-board note through its windows,
# one after the other, without waiting for the other window to show the other's. Both
# groups and both notes are in the files (read by an independent reader) and in both
# windows: the groups tree counts its group rows, the board its cards, by their colours.
#   TwoOrganizersOneFolder.sh <path of Marlevio> <screenshot folder> <line file reader>
set -euo pipefail
PROGRAM=$1 SHOTS=$2 READER=$3
. "$(dirname "$0")/RealProgramSteps.sh"
mkdir -p "$SHOTS"

DATA=$WORK/Documents/Marlevio/Daten
OTHER=$WORK/other
mkdir -p "$WORK/.config/Marlevio" "$OTHER/.config/Marlevio" "$OTHER/runtime"
chmod 700 "$OTHER/runtime"
for home in "$WORK" "$OTHER"; do
  printf '[PRINTER]\r\nNoticeShown=1\r\n' >"$home/.config/Marlevio/Marlevio.ini"
done
# The second program's documents folder is the first one's (as a shared network folder).
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$WORK/Documents" >"$OTHER/.config/user-dirs.dirs"

click() { xdotool mousemove --window "$1" $2 click 1; }
# A mapped window of that name other than the given one; prints its id.
wait_other_window() {
  local pattern=$1 known=$2 id end=$((EPOCHSECONDS + DEADLINE_S))
  while [ "$EPOCHSECONDS" -lt "$end" ]; do
    for id in $(windows_named "$pattern"); do
      [ "$id" != "$known" ] && { echo "$id"; return 0; }
    done
    sleep 0.05
  done
  echo "no second window matching '$pattern'" >&2
  return 1
}
# Opens a pane's dialog in the window of the program (its PID given), types the text and
# saves (save_dialog). Each click waits until the program has handled the one before.
add_through() {
  local main=$1 pid=$2 tab=$3 title=$4 text=$5 dialog
  timeout 5 xdotool windowactivate --sync "$main" 2>/dev/null || true
  wait_idle "$pid"
  click "$main" "$tab"; wait_idle "$pid"
  click "$main" "$PANE_MENU"; wait_idle "$pid"
  click "$main" "$FIRST_ENTRY"
  dialog=$(wait_window "$title")
  give_focus "$dialog"
  xdotool type --delay 20 "$text"
  save_dialog "$dialog" "$title" "$pid"
}
# What a window shows, counted by colour on its picture: the group rows of the tree
# ("groups") or the note cards of the board ("cards"). Waits until the count is the
# expected one; a window that never shows it fails with its picture kept.
expect_shown() {
  local main=$1 tab=$2 what=$3 expected=$4 name=$5 count=""
  local end=$((EPOCHSECONDS + DEADLINE_S))
  timeout 5 xdotool windowactivate --sync "$main" 2>/dev/null || true
  click "$main" "$tab"
  xdotool mousemove 0 0 # no card under the mouse (a hovered frame has its own colour)
  while [ "$EPOCHSECONDS" -lt "$end" ]; do
    import -window "$main" "$SHOTS/two-organizers-$name.png"
    count=$(convert "$SHOTS/two-organizers-$name.png" ppm:- | /usr/bin/python3 -c "$COUNT_SHOWN" "$what")
    [ "$count" = "$expected" ] && return 0
    sleep 0.3
  done
  echo "window $name shows $count $what, not $expected" >&2
  exit 1
}
COUNT_SHOWN='
import re, sys
data = sys.stdin.buffer.read()
# P6 <width> <height> 255, one blank, then RGB
header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+\d+\s", data)
w, h, pixels = int(header.group(1)), int(header.group(2)), data[header.end():]
def px(x, y):
    i = 3 * (y * w + x)
    return pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]
if sys.argv[1] == "groups":
    # a group row starts with its gradient'"'"'s top colour: plain, selected or opened
    tops = {0xD9E9FF, 0xCBEFDE, 0xFFD698}
    best = 0
    for x in range(0, w, 4):
        n = sum(1 for y in range(1, h) if px(x, y) in tops and px(x, y - 1) not in tops)
        best = max(best, n)
    print(best)
else:
    # a card has a left and a right frame line: columns with 15 pixels of it in a row
    columns = 0
    for x in range(w):
        run = longest = 0
        for y in range(h):
            run = run + 1 if px(x, y) == 0xEF9F26 else 0
            longest = max(longest, run)
        columns += longest >= 15
    print(columns // 2)
'

step "two organizers on one data folder"
"$PROGRAM" & PIDS+=($!)
PID_A=$!
MAIN_A=$(wait_window 'Marlevio Organizer \(64-bit\)')
HOME=$OTHER XDG_CONFIG_HOME=$OTHER/.config XDG_DATA_HOME=$OTHER/.local/share XDG_RUNTIME_DIR=$OTHER/runtime \
  XDG_DOCUMENTS_DIR=$WORK/Documents "$PROGRAM" & PIDS+=($!)
PID_B=$!
MAIN_B=$(wait_other_window 'Marlevio Organizer \(64-bit\)' "$MAIN_A")
xdotool windowmove --sync "$MAIN_A" 0 0 || true
xdotool windowmove --sync "$MAIN_B" 1040 0 || true

step "each adds a group, then a note"
add_through "$MAIN_A" "$PID_A" "$KONTAKTE" Gruppen "Gruppe A"
add_through "$MAIN_B" "$PID_B" "$KONTAKTE" Gruppen "Gruppe B"
add_through "$MAIN_A" "$PID_A" "$AUFGABEN" Pinnwand "Notiz von A"
add_through "$MAIN_B" "$PID_B" "$AUFGABEN" Pinnwand "Notiz von B"

groups=$(/usr/bin/python3 "$READER" groups "$DATA/Marlevio.gps")
pins=$(/usr/bin/python3 "$READER" pins "$DATA/Marlevio.pns")
for line in "0#Gruppe A" "0#Gruppe B"; do
  grep -qxF -- "$line" <<<"$groups" || { echo "missing '$line' in the groups file:" >&2; echo "$groups" >&2; exit 1; }
done
for text in "Notiz von A" "Notiz von B"; do
  grep -q -- "|$text\$" <<<"$pins" || { echo "missing '$text' in the pin-board file:" >&2; echo "$pins" >&2; exit 1; }
done
[ "$(grep -c . <<<"$pins")" -eq 2 ] || { echo "the pin board holds: $pins" >&2; exit 1; }

step "both windows show both notes and both groups"
# The five groups a missing file gives, and the two added.
expect_shown "$MAIN_A" "$AUFGABEN" cards 2 A-pinboard
expect_shown "$MAIN_B" "$AUFGABEN" cards 2 B-pinboard
expect_shown "$MAIN_A" "$KONTAKTE" groups 7 A-groups
expect_shown "$MAIN_B" "$KONTAKTE" groups 7 B-groups
for pid in "$PID_A" "$PID_B"; do kill -TERM "$pid"; wait_exit "$pid" || { echo "$pid did not end" >&2; exit 1; }; done
echo "both notes and both groups in the files and in both windows; pictures in $SHOTS"
