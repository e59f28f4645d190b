#!/usr/bin/env bash
# What a hostile server can make the history log cost, run as a user runs the
# program (console mode, the demo server in --file mode):
#  - a roster that alternates between N users and none, every poll: log.txt's
#    growth per poll with no free-space floor, then with a floor set just
#    below what the disk has free, where the log must stop growing;
#  - the same with log.txt unwritable (a folder in its place): the queue of
#    unwritten lines, whose cap must hold the resident memory.
# Beside them the floor: `curl -o` of the status file and `wc -l` of it.
#
# Usage: bench/flood-bench.sh [users] [polls]     (default: 1000000 8)
#   KEVROLA_BENCH_BUILD_DIR    the build to measure (default build/bench)
#   KEVROLA_BENCH_INTERVAL     seconds between polls (default 2)
#   KEVROLA_BENCH_MARGIN_MIB   how far below the free space the floor is set (default 100)
set -euo pipefail
cd "$(dirname "$0")/.."
USERS=${1:-1000000}
POLLS=${2:-8}
INTERVAL=${KEVROLA_BENCH_INTERVAL:-2}
MARGIN=${KEVROLA_BENCH_MARGIN_MIB:-100}

for tool in curl /usr/bin/time df; do
    command -v "$tool" > /dev/null || { echo "$tool is not installed"; exit 1; }
done
# shellcheck source=lib.sh
source bench/lib.sh
BUILD=$BENCH_BUILD
bench_build kevrola kevrola-demo-server
KEVROLA=$BUILD/src/app/kevrola
SERVER=$BUILD/tools/kevrola-demo-server

WORK=$(mktemp -d)
SERVER_PID=
MON_PID=
trap 'stop "$MON_PID" "$SERVER_PID"; rm -rf "$WORK"' EXIT

awk -v n="$USERS" 'BEGIN { printf "Kevrola status\r\n[GAMES]\r\n[USERS]\r\n"
                           for (i = 0; i < n; i++) printf "7,100,user%07d\r\n", i }' > "$WORK/full.dat"
printf 'Kevrola status\r\n[GAMES]\r\n[USERS]\r\n' > "$WORK/empty.dat"
cp "$WORK/full.dat" "$WORK/status.dat"
start_server || { echo "the demo server did not start" >&2; cat "$WORK/server.out" >&2; exit 1; }

floor() {
    local start end
    start=$(date +%s.%N)
    curl -s -o "$WORK/curl.dat" "http://127.0.0.1:$PORT/status/server.dat"
    wc -l < "$WORK/curl.dat" > /dev/null
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" -v b="$(stat -c %s "$WORK/curl.dat")" \
        'BEGIN { printf "floor: curl -o + wc -l of the %d-byte file: %.2f s\n", b, e - s }'
}

rss_mib() { awk '/VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
hwm_mib() { awk '/VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
log_mib() {
    if [ -f "$1/log.txt" ]; then stat -c %s "$1/log.txt" | awk '{ printf "%.1f", $1 / 1048576 }'
    else echo "-"; fi
}

run() { # label, data dir, options...: POLLS polls of the alternating roster
    local label=$1 dir=$2 pid i
    shift 2
    cp "$WORK/full.dat" "$WORK/status.dat"
    "$KEVROLA" --console --server "127.0.0.1:$PORT" --interval $INTERVAL --data-dir "$dir" \
        "$@" > /dev/null 2> "$WORK/err-$label" &
    pid=$!
    MON_PID=$pid
    echo "--- $label"
    sleep 1.5
    for i in $(seq "$POLLS"); do
        if [ $((i % 2)) = 1 ]; then cp "$WORK/empty.dat" "$WORK/status.dat"
        else cp "$WORK/full.dat" "$WORK/status.dat"; fi
        sleep $INTERVAL
        printf 'after poll %2d: log.txt %7s MiB, resident %5s MiB, peak %5s MiB\n' \
            "$i" "$(log_mib "$dir")" "$(rss_mib "$pid")" "$(hwm_mib "$pid")"
    done
    stop "$pid" || true
    MON_PID=
    echo "stderr: $(sort -u "$WORK/err-$label" | head -c 300)"
}

floor
mkdir "$WORK/nofloor" "$WORK/floor" "$WORK/unwritable" "$WORK/unwritable/log.txt"
run "no floor" "$WORK/nofloor" --log-min-free 0
free_mib=$(df --output=avail -m "$WORK" | tail -n 1 | tr -d ' ')
run "a floor $MARGIN MiB below the free space" "$WORK/floor" --log-min-free $((free_mib - MARGIN))
run "log.txt unwritable" "$WORK/unwritable"
