#!/usr/bin/env bash
# Builds the updater in Release and starts it (arguments are passed on, e.g. --reset).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/env.sh
mkdir -p build
# KX_MAKER_FIRMWARE_DIR: the folder with the maker's firmware images (see README); unset, stand-ins.
configure build/release -DCMAKE_BUILD_TYPE=Release -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF \
    -DKX_MAKER_FIRMWARE_DIR="${KX_MAKER_FIRMWARE_DIR:-}"
cmake --build build/release -j"$JOBS" --target VorraTemoFirmwareUpdater
app=build/release/app/VorraTemoFirmwareUpdater
case "${1:-}" in
    --path|--reset|--bt|--python) exec "$app" "$@" ;;
esac
if [ -z "${DISPLAY:-}" ]; then
    # The window needs an X display; without one it opens on a virtual display (Xvfb).
    echo "No DISPLAY: the window opens on a virtual display (xvfb-run); stop it with Ctrl-C." >&2
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$app" "$@"
fi
exec "$app" "$@"
