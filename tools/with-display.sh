#!/bin/sh
# Runs a command with an X display: the caller's when it answers, otherwise a
# private Xvfb with a 1920x1080 screen that is stopped afterwards. Xvfb picks
# a free display number itself (-displayfd), so runs started side by side
# never share, or stop, each other's server. It listens on its socket file
# alone (-nolisten local): the abstract socket of the same number is one for
# every root on the machine, and a server in a chroot whose /tmp has other
# lock files takes a number in use outside, whose clients then reach it.
if [ -n "$DISPLAY" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  exec "$@"
fi
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -nolisten local 3>"$numfile" >/dev/null 2>&1 &
xvfb=$!
i=0
while [ ! -s "$numfile" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
n=$(cat "$numfile")
rm -f "$numfile"
if [ -z "$n" ]; then
  echo "with-display: Xvfb did not start" >&2
  kill "$xvfb" 2>/dev/null
  exit 1
fi
DISPLAY=":$n"
export DISPLAY
"$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
