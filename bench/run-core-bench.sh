#!/usr/bin/env bash
# Builds the core benchmarks in Release and runs them: one whole poll on status
# files of 1,000, 100,000 and 1,000,000 users, the `wc -l` baseline on the same
# files, and the peak memory of each case in a process of its own.
# Extra arguments go to the benchmark, e.g. --benchmark_filter=NoChange or
# --benchmark_min_time=2 or --skip-peak-memory.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib.sh
source bench/lib.sh
bench_build kevrola_core_bench
"$BENCH_BUILD/bench/kevrola_core_bench" --benchmark_counters_tabular=true "$@"
