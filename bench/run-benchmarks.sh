#!/usr/bin/env bash
# Every benchmark from one entry point, all built into one Release tree
# (bench/lib.sh: build/bench, or KEVROLA_BENCH_BUILD_DIR).
#
# Usage: bench/run-benchmarks.sh                   all of them, in turn
#        bench/run-benchmarks.sh NAME [args...]    one, with its own arguments
#
#   core        one whole poll in the core, 1,000 to 1,000,000 users (run-core-bench.sh)
#   poll-cycle  CPU and memory over many polls, and idle (poll-cycle-bench.sh)
#   history     the History tab with a large log.txt (history-load-bench.sh)
#   desktop     the built program, console and desktop, on large rosters (desktop-poll-bench.sh)
#   https       a poll without changes over plain HTTP and over HTTPS (https-poll-bench.sh)
#   activity    the Activity window with a large activity.csv (activity-bench.sh)
#   presence    the first poll with and without the online-since record (presence-bench.sh)
#   sessions    --sessions, the sessions window, the first poll with and without sessions.csv
#               (sessions-bench.sh)
#   flood       a hostile roster's cost in log.txt and in memory (flood-bench.sh)
#   profiles    the memory of one idle profile's program and of ten at once (profiles-bench.sh)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

declare -A scripts=(
    [core]=run-core-bench.sh
    [poll-cycle]=poll-cycle-bench.sh
    [history]=history-load-bench.sh
    [desktop]=desktop-poll-bench.sh
    [https]=https-poll-bench.sh
    [activity]=activity-bench.sh
    [presence]=presence-bench.sh
    [sessions]=sessions-bench.sh
    [flood]=flood-bench.sh
    [profiles]=profiles-bench.sh
)
order=(core poll-cycle history desktop https activity presence sessions flood profiles)

if [ $# -gt 0 ]; then
    name=$1
    shift
    [ -n "${scripts[$name]:-}" ] || {
        echo "no benchmark \"$name\"; there are: ${order[*]}" >&2
        exit 2
    }
    exec bash "bench/${scripts[$name]}" "$@"
fi

# shellcheck source=lib.sh
source bench/lib.sh
# One build for all, so that each run below finds its programs up to date.
bench_build kevrola_core_bench kevrola_history_bench kevrola_loop_ping kevrola_SoakTest \
    kevrola_activity_bench kevrola_presence_bench kevrola_sessions_bench kevrola \
    kevrola-demo-server || exit 1
failed=()
for name in "${order[@]}"; do
    echo "=== $name (bench/${scripts[$name]})"
    bash "bench/${scripts[$name]}" || failed+=("$name")
done
[ ${#failed[@]} -eq 0 ] || { echo "did not finish: ${failed[*]}" >&2; exit 1; }
