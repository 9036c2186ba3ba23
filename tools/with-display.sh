#!/bin/sh
# Runs a command with an X display: the caller's when it answers, otherwise a
# private Xvfb with a 1920x1080 screen that is stopped afterwards.
#
# The private server takes a display number of its own choosing, at random
# among 100..9999, one that no lock file claims and no server listens on
# (`ss` names the socket a server bound even after its file is gone), and is
# asked to answer on it before the command starts. Xvfb's own choice
# (-displayfd) trusts the lock files in /tmp alone: where one had been removed
# while its server ran, two servers took the same number, the newer one's
# socket file replaced the older's, and clients of one reached the other
# (and lost it when its run ended). It listens on its socket file alone
# (-nolisten local): the abstract socket of a number is one for every root
# on the machine, chroots included.
if [ -n "$DISPLAY" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  exec "$@"
fi
listening() {
  ss -xl 2>/dev/null | grep -o '/tmp/\.X11-unix/X[0-9]*' | sed 's|.*/X||'
}
xvfb=
tries=0
while [ -z "$xvfb" ] && [ $tries -lt 20 ]; do
  tries=$((tries + 1))
  n=$((100 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 9900))
  if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || listening | grep -qx "$n"; then
    continue
  fi
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -nolisten local >/dev/null 2>&1 &
  pid=$!
  i=0
  while [ $i -lt 100 ]; do
    if ! kill -0 "$pid" 2>/dev/null; then break; fi  # the number was taken after all
    if DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then xvfb=$pid; break; fi
    sleep 0.1
    i=$((i + 1))
  done
  if [ -z "$xvfb" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
done
if [ -z "$xvfb" ]; then
  echo "with-display: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$n"
export DISPLAY
"$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
