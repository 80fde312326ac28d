#!/bin/sh
# The demo in a web page (WebGL 2 and WebAssembly, built by Emscripten from the same sources).
#   tools/web.sh [--out DIR] [--models DIR] [--port N]   builds, then serves on 127.0.0.1
#   tools/web.sh --build [--out DIR] [--models DIR]      only builds; prints the site's directory
# DIR defaults to build-web/ (the site is DIR/site: index.html, probe.html?poses=PATH), the
# models to models/, which are made by make_models first when missing. Port 8027 by default.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$ROOT/build-web
MODELS=$ROOT/models
PORT=8027
BUILD_ONLY=0
while [ $# -gt 0 ]; do
    case "$1" in
        --build) BUILD_ONLY=1 ;;
        --out) OUT=$2; shift ;;
        --models) MODELS=$2; shift ;;
        --port) PORT=$2; shift ;;
        *) echo "usage: tools/web.sh [--build] [--out DIR] [--models DIR] [--port N]" >&2; exit 2 ;;
    esac
    shift
done
command -v emcmake >/dev/null || "$ROOT/tools/install_deps.sh"
command -v emcmake >/dev/null || { echo "web.sh: Emscripten (emcmake) is not installed" >&2; exit 1; }
if [ ! -f "$MODELS/HangHausPolished.ply" ] || [ ! -f "$MODELS/elephant/elephant-48.ply" ]; then
    # MAKE_MODELS: the generator of another build tree (the tests' own).
    MAKE_MODELS=${MAKE_MODELS:-$ROOT/build/tools/make_models/make_models}
    [ -x "$MAKE_MODELS" ] || "$ROOT/tools/build.sh" make_models >&2
    "$MAKE_MODELS" --out "$MODELS" >&2
fi
# Debian's Emscripten finds its optimiser's JavaScript modules only there.
NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export NODE_PATH
MODELS=$(cd "$MODELS" && pwd)
emcmake cmake -S "$ROOT" -B "$OUT" -DCMAKE_BUILD_TYPE=Release -DLAYERCD_WEB_MODELS="$MODELS" >/dev/null
cmake --build "$OUT" -j"${LAYERCD_WEB_JOBS:-4}" >&2
if [ "$BUILD_ONLY" -eq 1 ]; then
    echo "$OUT/site"
    exit 0
fi
echo "open http://127.0.0.1:$PORT/index.html (probe: probe.html?poses=PATH under $OUT/site)"
exec python3 "$ROOT/tools/web/serve.py" "$OUT/site" "$PORT"
