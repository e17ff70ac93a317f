#!/usr/bin/env bash
# Redraws the embedded pictures under resources/pictures (they are committed; run after changing the tool).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
build=build/pictures
[ -f "$build/build.ninja" ] || configure "$build" -DCMAKE_BUILD_TYPE=Release -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF
cmake --build "$build" -j"$JOBS" --target kx_draw_pictures
"$build/tools/ui/kx_draw_pictures" .
# The small icon is stored Adam7-interlaced, still 8-bit RGBA; without the date chunks a rerun gives
# the same bytes.
/usr/bin/convert resources/pictures/appIconSmall.png -interlace PNG -define png:color-type=6 \
    -define png:exclude-chunks=date,time \
    -define png:bit-depth=8 resources/pictures/appIconSmall.png
