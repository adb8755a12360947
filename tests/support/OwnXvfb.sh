#!/usr/bin/env bash
# Runs a command on an X server of its own: OwnXvfb.sh [-a] [-s "<Xvfb arguments>"] <command...>
# (the part of xvfb-run's command line the tests use). Xvfb picks a free display itself
# and names it once it accepts connections (-displayfd): two tests started at the same time
# never pick the same display, as xvfb-run -a can, and the command starts only on a server
# that is up.
# -noreset: by default an X server starts over whenever its last client leaves, and a
# client whose connection arrives during that reset is dropped before its setup is
# answered ("could not connect to display", Qt then aborts). The walks poll the server with
# short-lived clients (xwininfo, xdotool) between the program's starts, so without it
# about one walk in twelve lost a start that way when several ran at once.
set -u
args=()
while [ $# -gt 0 ]; do
  case $1 in
    -a) shift ;;
    -s) read -r -a args <<<"$2"; shift 2 ;;
    *) break ;;
  esac
done
dir=$(mktemp -d "${TMPDIR:-/tmp}/own-xvfb-XXXXXX")
trap 'rm -rf "$dir"' EXIT
Xvfb -displayfd 3 -nolisten tcp -noreset "${args[@]}" 3>"$dir/display" 2>"$dir/log" &
server=$!
for _ in $(seq 1 3000); do
  [ -s "$dir/display" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "Xvfb did not start:" >&2; cat "$dir/log" >&2; exit 1
  fi
  sleep 0.01
done
if [ ! -s "$dir/display" ]; then
  echo "Xvfb named no display within 30 s" >&2; kill "$server"; exit 1
fi
DISPLAY=:$(head -n 1 "$dir/display") "$@"
rc=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $rc
