#!/usr/bin/env bash
# Runs a command on the X server under a window manager, as on a desktop: openbox when it
# is installed (scripts/install-deps installs it), else the command runs without one.
#   WithWindowManager.sh <command> [arguments...]
set -u
WM=""
if command -v openbox >/dev/null 2>&1; then
  openbox --sm-disable >/dev/null 2>&1 &
  WM=$!
  # Wait until it has taken the screen: its check window appears. A fixed five seconds
  # could pass on a busy machine, and the walk then ran without a window manager; the
  # minute is only the safety net.
  end=$((EPOCHSECONDS + 60))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    [ "$EPOCHSECONDS" -lt "$end" ] || { echo "openbox did not take the screen" >&2; break; }
    sleep 0.05
  done
fi
"$@"
rc=$?
[ -n "$WM" ] && kill "$WM" 2>/dev/null
exit $rc
