#!/usr/bin/env bash
# The panes' settings through two starts of the real organizer under an X server (run
# inside an X server of its own, tests/support/OwnXvfb.sh): the first start opens on stored pane sizes, a folded pin board and a
# ticked "Keine Vorschau"; the user drags the details pane narrower, unfolds the pin board,
# unticks the box and folds the preview away, then ends the program. The second start
# must open on what the first one left and store it unchanged. What each exit wrote is
# read back from Marlevio.ini; screenshots of the three tabs at 1000 x 700 and 1280 x 800
# go to the screenshot folder (panes-<start>-<tab>-<size>.png).
#   PaneSettingsRoundTrip.sh <path of Marlevio> <screenshot folder>
set -euo pipefail
PROGRAM=$1
SHOTS=$2
mkdir -p "$SHOTS"
source "$(dirname "$0")/RealProgramSteps.sh"
mkdir -p "$WORK/.config/Marlevio"
INI=$WORK/.config/Marlevio/Marlevio.ini

# The no-printer notice was shown before, so no box stands between the starts and the
# window. Every size differs from its default.
cat >"$INI" <<'EOF'
[SPLITTER]
Details=240
Meet=150
Groups=220
Docus=180
Files=240
Documents=300
PinBoardFolded=1
PreviewFolded=0
[PREVIEW]
Offset=1
[PRINTER]
NoticeShown=1
EOF

# key=value of the SPLITTER and PREVIEW sections as the last exit wrote them.
stored() { awk -F= -v k="$1" 'tolower($1) == tolower(k) { gsub(/\r/, "", $2); print $2; exit }' "$INI"; }
expect_stored() {
  local key=$1 wanted=$2 found
  found=$(stored "$key")
  [ "$found" = "$wanted" ] || { echo "start $3: $key is '$found', not '$wanted'" >&2; exit 1; }
}
# A click that changes what the window shows around it (or in the tab strip), done once
# that is drawn.
click_at() { click_and_wait "$1" "$PID" "$2" "$3" "${4:-}"; }
tab() { click_at "$1" "$2" 14 "$TAB_STRIP"; }
resize() {
  xdotool windowsize --sync "$1" "$2" "$3" 2>/dev/null || xdotool windowsize "$1" "$2" "$3"
  wait_idle "$PID"
}
# The three tabs of the panes, at the default size and at 1280 x 800.
shoot() {
  local main=$1 start=$2 size
  for size in 1000x700 1280x800; do
    xdotool windowmove "$main" 0 0
    resize "$main" "${size%x*}" "${size#*x}"
    tab "$main" 120; import -window "$main" "$SHOTS/panes-$start-kontakte-$size.png"
    tab "$main" 199; import -window "$main" "$SHOTS/panes-$start-aufgaben-$size.png"
    tab "$main" 283; import -window "$main" "$SHOTS/panes-$start-dokumente-$size.png"
  done
  resize "$main" 1000 700
}
start_program() {
  "$PROGRAM" & PIDS+=($!)
  PID=$!
  MAIN=$(wait_window 'Marlevio Organizer \(64-bit\)')
  wait_idle "$PID"
}

# First start: the stored panes, then what the user changes.
start_program
shoot "$MAIN" 1
# The page starts 4 pixels in; the details pane (240 wide at 1280 x 800) has its bar right
# of it; at 1000 x 700: the folded pin board is its bar at the right edge; the preview (172
# wide) has its bar on its left edge and the box under the picture.
DETAILS_BAR_X=246
PIN_BAR_X=992
PREVIEW_BAR_X=$((996 - 172 + 4))
NO_PREVIEW_X=845
NO_PREVIEW_Y=413
# The details pane's bar is dragged 80 to the left; the pane stops at its smallest width,
# 180. At 1000 x 700 the details and the groups give way to the list's search row, which
# needs more than the two stored widths leave; at 1280 x 800 they have them.
resize "$MAIN" 1280 800
tab "$MAIN" 120
# Each step of the drag once the program has taken the one before.
xdotool mousemove --window "$MAIN" "$DETAILS_BAR_X" 400 mousedown 1
wait_idle "$PID"
xdotool mousemove --window "$MAIN" $((DETAILS_BAR_X - 20)) 400
wait_idle "$PID"
xdotool mousemove --window "$MAIN" $((DETAILS_BAR_X - 80)) 400
wait_idle "$PID"
xdotool mouseup 1
wait_idle "$PID"
resize "$MAIN" 1000 700
# A click on the pin board's bar unfolds it.
tab "$MAIN" 199
click_at "$MAIN" "$PIN_BAR_X" 400
import -window "$MAIN" "$SHOTS/panes-1-changed-aufgaben.png"
# "Keine Vorschau" is unticked, then the preview's bar folds it away.
tab "$MAIN" 283
click_at "$MAIN" "$NO_PREVIEW_X" "$NO_PREVIEW_Y"
click_at "$MAIN" "$PREVIEW_BAR_X" 400
import -window "$MAIN" "$SHOTS/panes-1-changed-dokumente.png"
quit_program "$MAIN" "$PID"
expect_stored Details 180 1
expect_stored Meet 150 1
expect_stored Groups 220 1
expect_stored Docus 180 1
expect_stored Files 240 1
expect_stored Documents 300 1
expect_stored PinBoardFolded 0 1
expect_stored PreviewFolded 1 1
expect_stored Offset 0 1

# Second start: opens on what the first one left and, untouched, stores it again. Were a
# size or a fold not applied, the exit would write the pane's default instead.
start_program
shoot "$MAIN" 2
quit_program "$MAIN" "$PID"
expect_stored Details 180 2
expect_stored Meet 150 2
expect_stored Groups 220 2
expect_stored Docus 180 2
expect_stored Files 240 2
expect_stored Documents 300 2
expect_stored PinBoardFolded 0 2
expect_stored PreviewFolded 1 2
expect_stored Offset 0 2
echo "pane settings survived two starts; screenshots in $SHOTS"
