#!/usr/bin/env bash
# Kills the monitor with SIGKILL at moments spread over its polls, while it
# writes large batches of history, starts it again each time, and checks that
# log.txt never holds anything but whole history lines.
set -uo pipefail
KEVROLA=$1
SERVER=$2
KILLS=${3:-12}
WORK=$(mktemp -d)
SERVER_PID=
MON_PID=
trap 'kill -9 $MON_PID 2>/dev/null; kill $SERVER_PID 2>/dev/null; rm -rf "$WORK"' EXIT
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

big_roster() { # prefix: 50,000 users whose names start with it
    printf 'demo\r\n[GAMES]\r\n1,2,Arena\r\n[USERS]\r\n'
    seq 1 50000 | awk -v p="$1" '{ printf "%d,100,%s%d\r\n", $1, p, $1 }'
}
big_roster a > "$WORK/a.dat"
big_roster b > "$WORK/b.dat"
cp "$WORK/a.dat" "$WORK/status.dat"

start_server || { echo "FAILED: demo server did not start"; exit 1; }

mkdir "$WORK/data"
for i in $(seq "$KILLS"); do
    # Every poll swaps all 50,000 users: 100,000 lines a poll.
    if [ $((i % 2)) = 0 ]; then cp "$WORK/a.dat" "$WORK/status.dat"; else cp "$WORK/b.dat" "$WORK/status.dat"; fi
    "$KEVROLA" --console --server "127.0.0.1:$PORT" --interval 1 --data-dir "$WORK/data" \
        > /dev/null 2>&1 &
    MON_PID=$!
    if [ $((i % 2)) = 0 ]; then
        # Right when log.txt starts to grow: in the middle of writing a batch.
        before=$(stat -c %s "$WORK/data/log.txt" 2>/dev/null || echo 0)
        for _ in $(seq 3000); do
            now=$(stat -c %s "$WORK/data/log.txt" 2>/dev/null || echo 0)
            [ "$now" != "$before" ] && [ "$now" != 0 ] && break
            sleep 0.002
        done
    else
        sleep "$(awk -v i="$i" -v n="$KILLS" 'BEGIN { printf "%.2f", 1.0 + 4.0 * i / n }')"
    fi
    kill -9 "$MON_PID" 2>/dev/null
    wait "$MON_PID" 2>/dev/null
done
MON_PID=

lines=$(wc -l < "$WORK/data/log.txt")
echo "log.txt: $lines lines after $KILLS kills"
# A whole line: stamp, event text, a name of the served rosters, CR LF.
whole='^[^[]+\[[^]]+\] (New|Delete) (user:[ab][0-9]+|game:Arena)'$'\r''$'
not_whole() { grep -naveE "$whole" "$WORK/data/log.txt"; }
all_whole() { ! grep -qvaE "$whole" "$WORK/data/log.txt"; }
check "enough lines were logged to prove anything" test "$lines" -ge 100000
check "every line is a whole history line" all_whole
all_whole || not_whole | head -5
check "log.txt ends with CR LF" test "$(tail -c 2 "$WORK/data/log.txt" | od -An -tx1 | tr -d ' ')" = 0d0a
echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
