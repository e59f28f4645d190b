#!/usr/bin/env bash
# The History tab's load of a 100,000 and a 1,000,000-line log.txt, window
# hidden and shown, on the offscreen platform (bench/history_load_bench.cpp
# says what it measures). Extra arguments go to the benchmark, e.g.
# --lines 100000 --open for one case.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib.sh
source bench/lib.sh
bench_build kevrola_history_bench
"$BENCH_BUILD/bench/kevrola_history_bench" "$@"
