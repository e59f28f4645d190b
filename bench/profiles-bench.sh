#!/usr/bin/env bash
# What watching several servers costs, run as a user runs it: the desktop program for one
# profile, then for ten at once, each against a demo server of its own (--file mode) with the
# same number of users, all docked in an X11 tray (trayer) under Xvfb. Once the initial poll is
# in and the program has idled for a while, it reads each process's resident memory (VmRSS),
# its peak (VmHWM) and its proportional share (Pss, shared libraries split between the
# processes that map them), and their sums for the ten. A profile is a process of its own, so
# ten cost ten times one; Pss tells how much of that the system pays once.
# The program without a profile, on a data folder of its own, is read the same way before them:
# a profile costs what the design's one-server program costs.
# Beside them the floors: the idle demo server's resident memory (a Qt process that holds the
# same roster and a socket, without widgets), and `curl -o` and `wc -l` of one status file.
#
# Usage: bench/profiles-bench.sh [profiles] [users]     (default: 10 100)
#   KEVROLA_BENCH_BUILD_DIR    the build to measure (default build/bench)
#   KEVROLA_BENCH_SETTLE       seconds of idling before the reading (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
PROFILES=${1:-10}
USERS=${2:-100}
SETTLE=${KEVROLA_BENCH_SETTLE:-10}

for tool in Xvfb trayer xdotool xwininfo xprop curl; do
    command -v "$tool" > /dev/null || { echo "$tool is not installed"; exit 1; }
done
# shellcheck source=lib.sh
source bench/lib.sh
BUILD=$BENCH_BUILD
bench_build kevrola kevrola-demo-server
KEVROLA=$PWD/$BUILD/src/app/kevrola
SERVER=$PWD/$BUILD/tools/kevrola-demo-server

WORK=$(mktemp -d)
XVFB_PID=
TRAYER_PID=
SERVERS=()
MONITORS=()
cleanup() {
    set +e
    stop "${MONITORS[@]}" "${SERVERS[@]}"
    stop "$TRAYER_PID"
    stop "$XVFB_PID"
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export HOME=$WORK/home XDG_DATA_HOME=$WORK/data XDG_CONFIG_HOME=$WORK/config
mkdir -m 700 "$HOME"
start_session
export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/no-bus
start_trayer --width $((PROFILES * 28)) || { echo "the tray did not start" >&2; exit 1; }
sleep 0.5

awk -v n="$USERS" 'BEGIN { printf "Kevrola status\r\n[GAMES]\r\n1,2,Duel\r\n[USERS]\r\n"
                           for (i = 0; i < n; i++) printf "7,100,user%07d\r\n", i }' > "$WORK/status.dat"
PORTS=()
for i in $(seq 1 "$PROFILES"); do
    start_server || { echo "demo server $i did not start" >&2; exit 1; }
    SERVERS+=("$SERVER_PID")
    PORTS+=("$PORT")
done

kib() { awk -v k="$2" '$1 == k ":" { print $2 }' "$1"; }
rss() { kib "/proc/$1/status" VmRSS; }
hwm() { kib "/proc/$1/status" VmHWM; }
pss() { kib "/proc/$1/smaps_rollup" Pss; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

launch() { # index: the desktop program for profile p<index>, against its own server
    "$KEVROLA" --profile "p$1" --server "127.0.0.1:${PORTS[$(($1 - 1))]}" \
        > "$WORK/p$1.out" 2> "$WORK/p$1.err" &
    MONITORS+=("$!")
}
polled() { grep -qs 'New user' "$XDG_DATA_HOME/kevrola/kevrola/profiles/p$1/log.txt"; }
ready() { # index, pid
    wait_for 30 docked "$2" && wait_for 30 polled "$1" ||
        { echo "profile p$1 did not dock or poll" >&2; cat "$WORK/p$1.err" >&2; exit 1; }
}

printf 'floor: one status file of %d users, %d bytes: ' "$USERS" "$(stat -c %s "$WORK/status.dat")"
start=$(date +%s.%N)
curl -s -o "$WORK/curl.dat" "http://127.0.0.1:${PORTS[0]}/status/server.dat"
lines=$(wc -l < "$WORK/curl.dat")
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v l="$lines" 'BEGIN { printf "curl -o + wc -l (%d lines) %.3f s\n", l, e - s }'
echo "floor: the idle demo server (Qt Core and Network, the roster, a socket): VmRSS $(mib "$(rss "${SERVERS[0]}")") MiB"

reading() { # pid
    echo "VmRSS $(mib "$(rss "$1")") MiB, peak $(mib "$(hwm "$1")") MiB, Pss $(mib "$(pss "$1")") MiB"
}
mkdir "$WORK/default"
"$KEVROLA" --data-dir "$WORK/default" --server "127.0.0.1:${PORTS[0]}" > "$WORK/default.out" \
    2> "$WORK/default.err" &
p=$!
MONITORS+=("$p")
wait_for 30 docked "$p" && wait_for 30 grep -qs 'New user' "$WORK/default/log.txt" ||
    { echo "the program without a profile did not dock or poll" >&2; cat "$WORK/default.err" >&2; exit 1; }
sleep "$SETTLE"
echo "the program without a profile, idle, its icon docked: $(reading "$p")"
stop "$p"
MONITORS=()

launch 1
ready 1 "${MONITORS[0]}"
sleep "$SETTLE"
p=${MONITORS[0]}
echo "one profile, idle, its icon docked: $(reading "$p")"

for i in $(seq 2 "$PROFILES"); do launch "$i"; done
for i in $(seq 2 "$PROFILES"); do ready "$i" "${MONITORS[$((i - 1))]}"; done
sleep "$SETTLE"
sum_rss=0 sum_pss=0 most=0
for i in $(seq 1 "$PROFILES"); do
    p=${MONITORS[$((i - 1))]}
    r=$(rss "$p") s=$(pss "$p")
    printf '  p%-3s VmRSS %6s MiB  peak %6s MiB  Pss %6s MiB\n' "$i" "$(mib "$r")" "$(mib "$(hwm "$p")")" "$(mib "$s")"
    sum_rss=$((sum_rss + r)) sum_pss=$((sum_pss + s))
    [ "$r" -gt "$most" ] && most=$r
done
echo "$PROFILES profiles at once, idle: VmRSS sum $(mib "$sum_rss") MiB (largest $(mib "$most") MiB)," \
    "Pss sum $(mib "$sum_pss") MiB"
