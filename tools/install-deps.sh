#!/bin/sh
# Installs whichever Debian packages ordline's build, tests and tools need and
# the machine lacks: directly as root, through sudo otherwise. With the
# argument "web", the browser build's and the page tests' packages instead:
# emscripten (with the node modules its optimiser loads), chromium and the
# DevTools protocol's websocket client for Debian's python3.
set -e
PACKAGES="build-essential cmake pkg-config libsdl2-dev libgl-dev libgtest-dev libgmock-dev
libbenchmark-dev libgmp-dev libfreetype-dev fonts-dejavu-core clang libclang-rt-14-dev
libpng-dev libegl1 libegl-mesa0 libgl1-mesa-dri
xvfb xauth xdotool imagemagick x11-apps xclip iproute2"
if [ "$1" = web ]; then
  PACKAGES="emscripten node-acorn chromium python3 python3-websocket"
fi
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
