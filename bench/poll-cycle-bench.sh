#!/usr/bin/env bash
# Long-run figures of the poll cycle, from a Release build:
#  1. CPU time per poll and resident memory over a run of many polls through
#     the real cycle (the soak test's rig, with a roster that changes at every
#     poll), and
#  2. CPU used while idle between polls with the default 60 s interval.
# Usage: bench/poll-cycle-bench.sh [polls] [idle-seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
POLLS=${1:-10000}
IDLE=${2:-180}
# shellcheck source=lib.sh
source bench/lib.sh
BUILD=$BENCH_BUILD
bench_build kevrola_SoakTest kevrola kevrola-demo-server

echo "== $POLLS polls through the poll cycle"
export QT_QPA_PLATFORM=offscreen
/usr/bin/time -f '%U %S %M' -o "$BUILD/soak.time" \
    timeout 1800 env KEVROLA_SOAK_POLLS="$POLLS" "$BUILD/tests/monitor/kevrola_SoakTest" | grep -E 'polls in|Totals'
read -r user sys maxrss < "$BUILD/soak.time"
awk -v u="$user" -v s="$sys" -v n="$POLLS" -v m="$maxrss" 'BEGIN {
    printf "CPU per poll: %.1f us (user %.1f, system %.1f), both sides of the loopback included\n",
           (u + s) * 1e6 / n, u * 1e6 / n, s * 1e6 / n
    printf "peak resident: %d KiB\n", m }'

echo "== idle for ${IDLE} s with the default interval"
WORK=$(mktemp -d)
DATA=$WORK/data
mkdir "$DATA"
SERVER=$BUILD/tools/kevrola-demo-server
SERVER_PID=
MON_PID=
trap 'stop "$MON_PID" "$SERVER_PID"; rm -rf "$WORK"' EXIT
# The demo server's own roster, which changes every few seconds.
launch_server --port 0 || { echo "the demo server did not start" >&2; cat "$WORK/server.out" >&2; exit 1; }
"$BUILD/src/app/kevrola" --console --server "127.0.0.1:$PORT" --data-dir "$DATA" > /dev/null &
MON_PID=$!
sleep 3 # start-up and the initial poll
ticks() { awk '{ print $14 + $15 }' "/proc/$MON_PID/stat"; }
wakeups() { awk '/voluntary_ctxt_switches/ { s += $2 } END { print s }' "/proc/$MON_PID/status"; }
t0=$(ticks); w0=$(wakeups)
sleep "$IDLE"
t1=$(ticks); w1=$(wakeups)
hz=$(getconf CLK_TCK)
awk -v t="$((t1 - t0))" -v hz="$hz" -v w="$((w1 - w0))" -v d="$IDLE" 'BEGIN {
    printf "CPU over %d s: %.2f s (%.3f%%), %d context switches (periodic polls included)\n",
           d, t / hz, 100 * t / hz / d, w }'
