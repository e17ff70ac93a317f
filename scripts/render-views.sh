#!/usr/bin/env bash
# Renders each view headless to docs/screens/*.png (shown in the README).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
build=build/screens
[ -f "$build/build.ninja" ] || configure "$build" -DCMAKE_BUILD_TYPE=Release -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF
cmake --build "$build" -j"$JOBS" --target kx_render_views
"$build/tools/ui/kx_render_views" docs/screens
