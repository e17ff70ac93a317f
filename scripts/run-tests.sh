#!/usr/bin/env bash
# Builds and runs the whole test suite: plain, shuffled in shared processes, ASan+UBSan, TSan and the
# bounded fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/env.sh
mkdir -p build

echo "== tests (Debug)"
configure build/test -DCMAKE_BUILD_TYPE=Debug
cmake --build build/test -j"$JOBS"
ctest --test-dir build/test -j"$JOBS" --output-on-failure --timeout 300

# ctest gives each test a process of its own; a test that leaves process-wide state behind (the device
# manager's record, an installed seam, a running timer) shows only when tests share one. Each binary
# runs here in two processes of half its tests each, in shuffled order (~10 s; whole it takes ~15 s).
echo "== tests sharing processes, shuffled"
runs=()
for binary in build/test/tests/*_tests; do
    for shard in 0 1; do
        GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=$shard timeout 300 "$binary" --gtest_shuffle \
            >"$binary.shard$shard.log" 2>&1 &
        runs+=("$! $shard $binary")
    done
done
failed=0
for run in "${runs[@]}"; do
    read -r pid shard binary <<<"$run"
    wait "$pid" && continue
    failed=1
    log="$binary.shard$shard.log"
    seed=$(grep -m1 -o 'seed of [0-9]*' "$log" | grep -o '[0-9]*$' || true)
    echo "FAILED ($log); again: GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=$shard $binary --gtest_shuffle --gtest_random_seed=$seed"
    grep -E '^\[  FAILED  \]|: Failure$' "$log" | sort -u || true
done
[ "$failed" -eq 0 ] || exit 1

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
