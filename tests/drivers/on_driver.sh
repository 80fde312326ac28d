#!/bin/sh
# on_driver.sh DRIVER COMMAND [ARG...]
# Runs COMMAND on one of Mesa's software drivers: llvmpipe, softpipe, or zink over lavapipe
# (Vulkan on the CPU). Each run gets an XDG_RUNTIME_DIR of its own, made here and removed
# afterwards: zink's Vulkan loader and lavapipe keep files there, and tests running side by
# side must not share them. The GL tests check that the context runs on DRIVER.
set -u
[ $# -ge 2 ] || { echo "usage: on_driver.sh llvmpipe|softpipe|zink COMMAND [ARG...]" >&2; exit 2; }
driver=$1
shift
LIBGL_ALWAYS_SOFTWARE=1
GALLIUM_DRIVER=$driver
export LIBGL_ALWAYS_SOFTWARE GALLIUM_DRIVER
case "$driver" in
    llvmpipe | softpipe) ;;
    zink)
        # Lavapipe only, even where a GPU's Vulkan driver is installed beside it.
        for icd in /usr/share/vulkan/icd.d/lvp_icd.*.json; do
            [ -f "$icd" ] && VK_ICD_FILENAMES=$icd && export VK_ICD_FILENAMES
        done
        ;;
    *) echo "on_driver.sh: unknown driver $driver" >&2; exit 2 ;;
esac
runtime=$(mktemp -d "${TMPDIR:-/tmp}/layercd-xdg-XXXXXX") || exit 1
chmod 700 "$runtime"
trap 'rm -rf "$runtime"; exit 143' TERM INT HUP
XDG_RUNTIME_DIR=$runtime
export XDG_RUNTIME_DIR
"$@"
status=$?
rm -rf "$runtime"
exit $status
