#!/usr/bin/env bash
# Builds the benchmarks in Release and runs each of them.
set -euo pipefail
cd "$(dirname "$0")/.."
# ncompress: the classic compress program, which the LZW benchmark runs beside the library's coder.
bash scripts/install-deps.sh ncompress
source scripts/env.sh
mkdir -p build
configure build/bench -DCMAKE_BUILD_TYPE=Release -DKX_BUILD_APP=OFF
cmake --build build/bench -j"$JOBS" --target benchmarks
for b in build/bench/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $b"
    "$b" "$@"
done
