#!/bin/sh
# build_site.sh SOURCE_ROOT OUT MODELS MAKE_MODELS
# The tests' web build: the default models made once into MODELS, the page built (or brought up
# to date) into OUT by tools/web.sh. Skipped, status 77, when Emscripten is not installed.
set -e
[ $# -eq 4 ] || { echo "usage: build_site.sh SOURCE_ROOT OUT MODELS MAKE_MODELS" >&2; exit 2; }
if ! command -v emcmake >/dev/null; then
    echo "skipped: Emscripten is not installed (tools/install_deps.sh installs it)"
    exit 77
fi
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
LAYERCD_WEB_JOBS=$jobs MAKE_MODELS=$4 "$1/tools/web.sh" --build --out "$2" --models "$3"
