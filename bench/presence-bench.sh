#!/usr/bin/env bash
# The first poll of 1,000,000 users with and without the online-since record, each in
# processes of their own (bench/presence_poll_bench.cpp says what it measures).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib.sh
source bench/lib.sh
bench_build kevrola_presence_bench
"$BENCH_BUILD/bench/kevrola_presence_bench" "$@"
