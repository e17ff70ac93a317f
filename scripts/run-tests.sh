#!/usr/bin/env bash
# Builds and runs the whole test suite: plain, ASan+UBSan, TSan and the bounded fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/env.sh
mkdir -p build

echo "== tests (Debug)"
configure build/test -DCMAKE_BUILD_TYPE=Debug
cmake --build build/test -j"$JOBS"
ctest --test-dir build/test -j"$JOBS" --output-on-failure --timeout 300

echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
configure build/asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DKX_BUILD_BENCH=OFF
cmake --build build/asan -j"$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan -j"$JOBS" --output-on-failure --timeout 600

echo "== tests under ThreadSanitizer"
configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DTSAN=ON -DKX_BUILD_BENCH=OFF
cmake --build build/tsan -j"$JOBS"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build/tsan -j"$JOBS" --output-on-failure --timeout 600

echo "== bounded fuzz runs"
CC=clang CXX=clang++ configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON \
    -DKX_BUILD_APP=OFF -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF
cmake --build build/fuzz -j"$JOBS"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/fuzz -j"$JOBS" --output-on-failure --no-tests=ignore
