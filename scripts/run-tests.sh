#!/usr/bin/env bash
# Builds quarn twice, plainly and under AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test in both builds. Any failure or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

# The benchmarks are built (not run) so that they keep compiling.
benchmarks=OFF
[ -f /usr/include/benchmark/benchmark.h ] && benchmarks=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUARN_WERROR=ON -DQUARN_BENCHMARKS=$benchmarks
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_SANITIZE=ON -DQUARN_WERROR=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
