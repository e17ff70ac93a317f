#!/usr/bin/env bash
# Builds the updater in Release and starts it (arguments are passed on, e.g. --reset).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/env.sh
mkdir -p build
configure build/release -DCMAKE_BUILD_TYPE=Release -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF
cmake --build build/release -j"$JOBS"
app=build/release/app/VorraTemoFirmwareUpdater
if [ -x "$app" ]; then
    exec "$app" "$@"
fi
echo "The updater application is not built yet; what is there:"
ls build/release/*.a build/release/*/*.a 2>/dev/null
