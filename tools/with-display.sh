#!/bin/sh
# Runs a command with an X display: the caller's when it answers, otherwise a
# private Xvfb with a 1920x1080 screen that is stopped afterwards.
if [ -n "$DISPLAY" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  exec "$@"
fi
n=99
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
i=0
while [ ! -e "/tmp/.X11-unix/X$n" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
DISPLAY=":$n"
export DISPLAY
"$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
