#!/bin/sh
# Installs the Debian packages layercd builds, tests and demonstrates with, when missing.
set -e
PACKAGES="build-essential cmake pkg-config freeglut3-dev libglew-dev libglm-dev libx11-dev \
libgl1-mesa-dri libegl-dev libgles-dev mesa-utils xfonts-base xvfb xauth x11-apps xdotool libpng-dev libcgal-dev \
libgtest-dev libbenchmark-dev clang python3 python3-numpy python3-pil libassimp-dev \
python3-meshio assimp-utils mesa-vulkan-drivers liblzf-dev libnanoflann-dev"
# The web page's build and its browser tests (tools/web.sh, CTest label web); LAYERCD_WEB=0
# leaves them out, and the web tests then say they are skipped.
[ "${LAYERCD_WEB:-1}" = 0 ] || PACKAGES="$PACKAGES emscripten chromium"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$missing"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $missing
