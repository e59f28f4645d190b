#!/usr/bin/env bash
# The built program against large rosters, run as a user runs it: in console
# mode, and as the desktop program on Xvfb with the trayer tray host, its
# window hidden and shown. The demo server serves a status file in --file mode.
#
# Each run starts on an empty roster; half a period before the first periodic
# poll the file is replaced by one of N users, so that poll finds every user
# new (the "first poll"), and those after it find no change. Then the file
# alternates between that roster and one where 1% of the users have left and
# as many others have joined in their places, so each of those polls is a
# churn poll of 2% of N history lines, as on a live server. For each N it
# prints:
#  - CPU of the first poll, of a poll with no changes and of a churn poll;
#  - each of them over the floor: `curl -0 -o` of the same file from the same
#    server, plus `wc -l` on it;
#  - the page faults of each kind of poll, fresh memory being dear on some machines;
#  - the desktop's CPU per poll over the console's;
#  - the longest event-loop stall of the desktop program in each kind of
#    poll, asked from outside over X11 (event_loop_ping.cpp);
#  - peak resident memory, and beside it the status file's size.
# CPU is the process's, all threads, less what it spends idle over as long;
# the best of the polls of a kind is quoted, the worst beside it as the spread.
# TZ is unset, as on a desktop.
#
# Usage: bench/desktop-poll-bench.sh [users...]     (default: 100 100000 1000000)
#   KEVROLA_BENCH_INTERVAL     seconds between polls (default 12)
#   KEVROLA_BENCH_SAME_POLLS   polls without changes after the first (default 3)
#   KEVROLA_BENCH_CHURN_POLLS  churn polls after those (default 3)
#   KEVROLA_BENCH_MODES        the modes to run (default "console hidden shown")
#   KEVROLA_BENCH_BUILD_DIR    the Release tree (default build/bench, as bench/lib.sh says)
#   KEVROLA_BENCH_NO_BUILD=1   use the programs already built there, to compare builds
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib.sh
source bench/lib.sh
BUILD=$BENCH_BUILD
INTERVAL=${KEVROLA_BENCH_INTERVAL:-12}
SAME=${KEVROLA_BENCH_SAME_POLLS:-3}
CHURN=${KEVROLA_BENCH_CHURN_POLLS:-3}
read -r -a MODES <<< "${KEVROLA_BENCH_MODES:-console hidden shown}"
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(100 100000 1000000)

for tool in Xvfb trayer xdotool xprop xwininfo curl /usr/bin/time; do
    command -v "$tool" > /dev/null || { echo "$tool is not installed"; exit 1; }
done
if [ "${KEVROLA_BENCH_NO_BUILD:-}" != 1 ]; then
    bench_build kevrola kevrola-demo-server kevrola_loop_ping
fi
KEVROLA=$BUILD/src/app/kevrola
SERVER=$BUILD/tools/kevrola-demo-server
PING=$BUILD/bench/kevrola_loop_ping

WORK=$(mktemp -d)
XVFB_PID=
TRAYER_PID=
SERVER_PID=
PIDS=()
cleanup() {
    local p
    for p in "${PIDS[@]}"; do kill "$p" 2> /dev/null || true; done
    # Only the programs measured: a bare wait would wait for the display, the tray host and the
    # server too, which are stopped below, and so for ever.
    for p in "${PIDS[@]}"; do wait "$p" 2> /dev/null || true; done
    # stop gives the stopped program's status; under set -e a non-zero one would end the
    # clean-up here and leave the display and the work folder behind.
    stop "$SERVER_PID" "$TRAYER_PID" || true
    stop "$XVFB_PID" || true
    rm -rf "$WORK"
}
trap cleanup EXIT
unset TZ

now() { date +%s.%N; }
sleep_until() { # epoch seconds
    local rest
    rest=$(awk -v t="$1" -v n="$(now)" 'BEGIN { d = t - n; if (d < 0) d = 0; printf "%.3f\n", d }')
    sleep "$rest"
}
cpu_ns() { # pid: CPU time of all its threads, in ns
    cat /proc/"$1"/task/*/schedstat 2> /dev/null | awk '{ s += $1 } END { printf "%d\n", s }'
}
peak_mib() { awk '/VmHWM/ { printf "%.0f\n", $2 / 1024 }' "/proc/$1/status"; }
# Minor page faults of all its threads: fresh memory, which some virtual machines charge tens
# of microseconds a page for.
faults() { awk '{ print $10 }' "/proc/$1/stat"; }

numbered_roster() { # users: a status file on stdout, three games and that many users
    awk -v n="$1" 'BEGIN {
        printf "Kevrola status\r\n[GAMES]\r\n1,2,Capture the Flag\r\n1,2,Duel\r\n1,2,Arena\r\n"
        printf "[USERS]\r\n"
        for (i = 0; i < n; i++) printf "7,100,Player %d\r\n", i }'
}
churned() { # users: the same roster with every 100th user replaced by a newcomer
    awk -v n="$1" 'BEGIN {
        printf "Kevrola status\r\n[GAMES]\r\n1,2,Capture the Flag\r\n1,2,Duel\r\n1,2,Arena\r\n"
        printf "[USERS]\r\n"
        for (i = 0; i < n; i++)
            if (i % 100 == 50) printf "7,100,Newcomer %d\r\n", i
            else printf "7,100,Player %d\r\n", i }'
}

# --- the display, the tray host and the server
start_display || { echo "Xvfb did not start"; exit 1; }
start_trayer || { echo "the tray host did not start"; exit 1; }
sleep 0.5
mkdir -m 700 "$WORK/runtime"
export XDG_RUNTIME_DIR=$WORK/runtime
export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/no-bus
unset SESSION_MANAGER QT_IM_MODULE XMODIFIERS

numbered_roster 0 > "$WORK/status.dat"
start_server || { echo "the demo server did not start"; cat "$WORK/server.out"; exit 1; }
URL=http://127.0.0.1:$PORT/status/server.dat

# Runs one mode: prints "first same sameMax churn churnMax idlePerSecond peak stallFirst
# stallSame stallChurn" (ms, MiB), where same and churn are the cheapest of their polls and
# the Max ones the dearest. Answering pings costs the program CPU, so a run either pings or
# counts CPU.
run() { # users, mode (console, hidden, shown), ping (yes or no)
    local users=$1 mode=$2 ping=$3 data=$WORK/data-$mode-$1-$3 pid t0 c0 i0 i1 ti0 ti1
    mkdir -p "$data"
    numbered_roster 0 > "$WORK/status.dat.new" && mv "$WORK/status.dat.new" "$WORK/status.dat"
    local args=(--server "127.0.0.1:$PORT" --interval "$INTERVAL" --data-dir "$data")
    [ "$mode" = console ] && args+=(--console)
    t0=$(now)
    QT_QPA_PLATFORM=xcb "$KEVROLA" "${args[@]}" > /dev/null 2> "$WORK/err-$mode-$users" &
    pid=$!
    PIDS+=($pid)
    local pinger=
    if [ "$mode" != console ]; then
        wait_for 15 has_icon "$pid" || { echo "no tray icon" >&2; return 1; }
        if [ "$mode" = shown ]; then
            local icon
            icon=$(tray_icon "$pid")
            xdotool mousemove --window "$icon" 8 8 click 1
            wait_for 5 shows "$pid" Statistics || { echo "no window" >&2; return 1; }
        fi
        if [ "$ping" = yes ]; then
            "$PING" "$(tray_icon "$pid")" $((INTERVAL * (SAME + CHURN + 3))) > "$WORK/ping-$mode-$users" &
            pinger=$!
        fi
    fi
    # Idle, after start-up and the initial poll.
    sleep_until "$(awk -v t="$t0" 'BEGIN { printf "%.3f\n", t + 2.5 }')"
    ti0=$(now); i0=$(cpu_ns "$pid")
    sleep_until "$(awk -v t="$t0" -v i="$INTERVAL" 'BEGIN { printf "%.3f\n", t + i / 2 }')"
    ti1=$(now); i1=$(cpu_ns "$pid")
    c0=$i1
    local f0 flts=()
    f0=$(faults "$pid")
    cp "$WORK/status-$users.dat" "$WORK/status.dat.new" && mv "$WORK/status.dat.new" "$WORK/status.dat"
    # One poll in each window, half a period either side of it: the first,
    # then SAME polls without changes, then CHURN polls of the two rosters in turn.
    local k cpus=() mark1 mark2 next
    for k in $(seq 1 $((SAME + CHURN + 1))); do
        sleep_until "$(awk -v t="$t0" -v i="$INTERVAL" -v k="$k" 'BEGIN { printf "%.3f\n", t + (k + 0.5) * i }')"
        cpus+=("$(cpu_ns "$pid")")
        flts+=("$(faults "$pid")")
        if [ "$k" = 1 ]; then
            mark1=$(now)
            [ "$(wc -l < "$data/log.txt")" -ge "$users" ] ||
                echo "  warning: the first poll had not finished $((INTERVAL / 2)) s after it began" >&2
        fi
        [ "$k" = $((SAME + 1)) ] && mark2=$(now)
        if [ "$k" -gt "$SAME" ] && [ "$k" -le $((SAME + CHURN)) ]; then
            next=$WORK/status-$users.dat
            [ $(((k - SAME) % 2)) = 1 ] && next=$WORK/churn-$users.dat
            cp "$next" "$WORK/status.dat.new" && mv "$WORK/status.dat.new" "$WORK/status.dat"
        fi
    done
    local peak
    peak=$(peak_mib "$pid")
    kill "$pid"
    wait "$pid" 2> /dev/null || true
    [ -n "$pinger" ] && { kill "$pinger" 2> /dev/null || true; wait "$pinger" 2> /dev/null || true; }
    local stalls="- - -"
    if [ -n "$pinger" ]; then
        # A stall is counted in the window it ends in.
        stalls=$(awk -v m1="$mark1" -v m2="$mark2" '
            $1 == "stall" {
                if ($2 <= m1) f = $3 > f ? $3 : f
                else if ($2 <= m2) s = $3 > s ? $3 : s
                else c = $3 > c ? $3 : c }
            END { printf "%.1f %.1f %.1f\n", f, s, c }' "$WORK/ping-$mode-$users")
    fi
    local pf
    pf=$(echo "$f0 ${flts[*]}" | awk -v same="$SAME" '{
        first = $2 - $1; s = -1; c = -1
        for (k = 3; k <= NF; k++) {
            d = $k - $(k - 1)
            if (k <= same + 2) { if (s < 0 || d < s) s = d }
            else if (c < 0 || d < c) c = d
        }
        printf "%d/%d/%d", first, s, c }')
    echo "$c0 ${cpus[*]}" | awk -v i0="$i0" -v i1="$i1" -v ti0="$ti0" -v ti1="$ti1" \
        -v iv="$INTERVAL" -v peak="$peak" -v s="$stalls" -v same="$SAME" -v pf="$pf" '{
        idle = (i1 - i0) / (ti1 - ti0) / 1e6    # ms of CPU per second idle
        first = ($2 - $1) / 1e6 - idle * iv
        lo = -1; hi = -1; clo = -1; chi = -1
        for (k = 3; k <= NF; k++) {
            c = ($k - $(k - 1)) / 1e6 - idle * iv
            if (k <= same + 2) {
                if (lo < 0 || c < lo) lo = c
                if (c > hi) hi = c
            } else {
                if (clo < 0 || c < clo) clo = c
                if (c > chi) chi = c
            }
        }
        printf("%.2f %.2f %.2f %.2f %.2f %.3f %d %s %s\n", first, lo, hi, clo, chi, idle, peak, s, pf) }'
}

floor_ms() { # users: CPU of curl -o and of wc -l on the file, 10 runs each, per run
    local out=$WORK/floor.dat
    /usr/bin/time -f '%U %S' -o "$WORK/curl.time" \
        bash -c "for i in 1 2 3 4 5 6 7 8 9 10; do curl -s -0 -o '$out' '$URL'; done"
    /usr/bin/time -f '%U %S' -o "$WORK/wc.time" \
        bash -c "for i in 1 2 3 4 5 6 7 8 9 10; do wc -l '$out' > /dev/null; done"
    cmp -s "$out" "$WORK/status-$1.dat" || echo "  warning: curl got another file" >&2
    awk '{ c = ($1 + $2) * 100 } END { printf "%.2f ", c }' "$WORK/curl.time"
    awk '{ c = ($1 + $2) * 100 } END { printf "%.2f\n", c }' "$WORK/wc.time"
}

printf '%-8s %-7s %-16s %-16s %-16s %-7s %-13s %-16s %s\n' users mode "first ms (xfl)" \
    "same ms (xfl)" "churn ms (xfl)" "1st/ch" "peak MB (xf)" "stall 1st/sm/ch" "faults 1st/sm/ch"
for users in "${SIZES[@]}"; do
    numbered_roster "$users" > "$WORK/status-$users.dat"
    churned "$users" > "$WORK/churn-$users.dat"
    cp "$WORK/status-$users.dat" "$WORK/status.dat"
    read -r curl wc <<< "$(floor_ms "$users")"
    bytes=$(stat -c %s "$WORK/status-$users.dat")
    for mode in "${MODES[@]}"; do
        read -r first same sameHi churn churnHi idle peak _ _ _ pf <<< "$(run "$users" "$mode" no)"
        stalls="- - -"
        [ "$mode" = console ] || stalls=$(run "$users" "$mode" yes | awk '{ print $8, $9, $10 }')
        awk -v u="$users" -v m="$mode" -v f="$first" -v s="$same" -v sh="$sameHi" -v c="$churn" \
            -v ch="$churnHi" -v p="$peak" -v st="$stalls" -v cu="$curl" -v fl="$(awk -v a="$curl" -v b="$wc" 'BEGIN { print a + b }')" \
            -v b="$bytes" -v pf="$pf" 'BEGIN {
            split(st, x, " ")
            printf("%-8s %-7s %7.1f (%4.1f) %7.1f-%-4.0f(%3.2f) %7.1f-%-4.0f(%3.1f) %-7.1f %4d (%4.1f) %5s/%s/%-6s %s\n",
                   u, m, f, f / fl, s, sh, s / fl, c, ch, c / fl, c > 0 ? f / c : 0, p,
                   p / (b / 1048576), x[1], x[2], x[3], pf) }'
    done
    awk -v u="$users" -v c="$curl" -v w="$wc" -v b="$bytes" 'BEGIN {
        printf "%-8s floor: curl -0 -o %.2f ms + wc -l %.2f ms = %.2f ms of CPU (%.1f MB)\n",
               u, c, w, c + w, b / 1048576 }'
done
echo "first: CPU of the poll that finds every user new; same: of the cheapest of $SAME polls"
echo "without changes, the dearest after the dash; churn: the same of $CHURN polls where 1% of"
echo "the users left and as many joined. xfl: over the floor (curl -0 -o + wc -l); 1st/ch: first"
echo "over churn; peak MB: peak resident memory, xf: over the file's size; stall: the longest wait"
echo "of the event loop in the first, unchanged and churn polls (ms, a run of its own; the console"
echo "has no window to ask); faults: minor page faults in the first poll and the fewest in an"
echo "unchanged and a churn poll. Idle CPU between polls is taken off."
