#!/usr/bin/env bash
# sessions.csv of fifty friends over a year: `kevrola --sessions` and the sessions window, and
# the first poll of 1,000,000 users with and without the sessions record
# (bench/sessions_bench.cpp says what it measures).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib.sh
source bench/lib.sh
bench_build kevrola_sessions_bench kevrola
if [ $# -eq 0 ]; then
    set -- "$BENCH_BUILD/src/app/kevrola"
fi
"$BENCH_BUILD/bench/kevrola_sessions_bench" "$@"
