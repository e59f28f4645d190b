#!/usr/bin/env bash
# Kills the monitor with SIGKILL at moments spread over its polls, while it
# writes large batches of history, starts it again each time, and checks that
# log.txt never holds anything but whole history lines, but for the start of a
# line that a kill cut short.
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
LOG="$WORK/data/log.txt"
# A whole line: stamp, event text, a name of the served rosters, CR LF.
whole='^[^[]+\[[^]]+\] (New|Delete) (user:[ab][0-9]+|game:Arena)'$'\r''$'
# The kernel checks for SIGKILL between the pages of a write, so a kill can
# leave the start of one line; the next start ends it with the CR LF that keeps
# it from swallowing the next line. Such a line is the start of a whole one.
cut='^[0-9][^:[]*(\[[^]]*(\]( (N|Ne|D|De|Del|Dele|Delet|(New|Delete)( (u|us|use|g|ga|gam|(user|game)(:([ab][0-9]*|A|Ar|Are|Aren|Arena)?)?)?)?)?)?)?)?$'
not_whole() { grep -vaE "$whole" "$LOG"; }
torn() { not_whole | tr -d '\r' | grep -vaE "$cut"; }
no_torn_lines() { [ -z "$(torn)" ]; }
cut_lines=$(not_whole | wc -l)
echo "lines cut short by a kill: $cut_lines"
check "enough lines were logged to prove anything" test "$lines" -ge 100000
check "every line is a whole history line or the start of one" no_torn_lines
torn | head -5
check "at most one line cut short per kill" test "$cut_lines" -le "$KILLS"
check "log.txt ends with CR LF" test "$(tail -c 2 "$LOG" | od -An -tx1 | tr -d ' ')" = 0d0a
echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
