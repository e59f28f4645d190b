#!/usr/bin/env bash
# Builds the core benchmarks in Release and runs them: one whole poll on status
# files of 1,000, 100,000 and 1,000,000 users, the `wc -l` baseline on the same
# files, and the peak memory of each case in a process of its own.
# Extra arguments go to the benchmark, e.g. --benchmark_filter=NoChange or
# --benchmark_min_time=2 or --skip-peak-memory.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${KEVROLA_BENCH_BUILD_DIR:-build/bench}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEVROLA_BENCHMARKS=ON \
    -DBUILD_TESTING=OFF -DKEVROLA_CORE_ONLY=ON
cmake --build "$BUILD" -j"${KEVROLA_BENCH_JOBS:-2}" --target kevrola_core_bench
"$BUILD/bench/kevrola_core_bench" --benchmark_counters_tabular=true "$@"
