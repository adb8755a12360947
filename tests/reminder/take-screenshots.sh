#!/bin/sh
# Takes the screenshots of the tray menu, the alarm card, the main window, the editor and
# the notice on a virtual display with a notification area.
# Usage: take-screenshots.sh <build folder>
set -e
build=$(cd "${1:?build folder}" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/.config" xvfb-run -a -s "-screen 0 1024x768x24" sh -c "
  trayer --edge top --align right --widthtype pixel --width 120 --height 24 --transparent false --tint 0xdddddd &
  sleep 1
  QT_QPA_PLATFORM=xcb '$build/reminder/chimewell_shots' '$build/screenshots'
  kill \$! 2>/dev/null || true
"
