#!/usr/bin/env bash
# The Activity tab's read of a 1,000,000-line activity.csv against an empty one, on the offscreen
# platform (bench/activity_tab_bench.cpp says what it measures). Extra arguments go to the
# benchmark, e.g. --grab PNG for a picture of the window.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib.sh
source bench/lib.sh
bench_build kevrola_activity_bench
"$BENCH_BUILD/bench/kevrola_activity_bench" "$@"
