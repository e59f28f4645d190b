#!/usr/bin/env bash
# Runs the built monitor in console mode against the demo server serving a file
# we rewrite, as a user would: history on stdout and in log.txt, the exit codes
# of a server that goes away, of SIGTERM and of a bad option.
set -uo pipefail
KEVROLA=$1
SERVER=$2
WORK=$(mktemp -d)
trap 'kill $SERVER_PID $MON_PID 2>/dev/null; rm -rf "$WORK"' EXIT
SERVER_PID=
MON_PID=

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/data"
roster "Capture the Flag" -- Ann Bob > "$WORK/status.dat"
start_server || { echo "FAILED: demo server did not start"; exit 1; }

# --- polls: initial one, then one with a change, then the server goes away
"$KEVROLA" --console --server "127.0.0.1:$PORT" --interval 1 --data-dir "$WORK/data" \
    > "$WORK/out" 2> "$WORK/err" &
MON_PID=$!
check "initial poll prints every game and user as new" \
    wait_for 10 grep -q '\] New user:Bob$' "$WORK/out"
roster "Capture the Flag" -- Bob Cid > "$WORK/status.dat"
check "a later poll prints who came and who left" \
    wait_for 10 grep -q '\] Delete user:Ann$' "$WORK/out"
sleep 1.5
events() { sed 's/^.*\[[^]]*\]/]/' "$1"; }
expected=$'] New game:Capture the Flag\n] New user:Ann\n] New user:Bob\n] New user:Cid\n] Delete user:Ann'
check "stdout holds exactly the real changes, in order" test "$(events "$WORK/out")" = "$expected"
check "log.txt holds the same lines, each ended by CR LF" \
    cmp -s <(sed 's/$/\r/' "$WORK/out") "$WORK/data/log.txt"
check "the history line carries a date and a time stamp" \
    grep -qE '^[^[]+\[[0-9]{1,2}:[0-9]{2}:[0-9]{2}.*\] New user:Ann$' "$WORK/out"
check "server.dat is the downloaded status file" cmp -s "$WORK/status.dat" "$WORK/data/server.dat"

kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null
wait_for 15 bash -c "! kill -0 $MON_PID 2>/dev/null"
wait "$MON_PID"; code=$?
MON_PID=
check "a server gone at a later probe ends with exit code 1" test "$code" = 1
check "... and says so on stderr" grep -q 'Сервер не найден.' "$WORK/err"

# --- the server is gone at start-up
rm -rf "$WORK/fresh" && mkdir "$WORK/fresh"
"$KEVROLA" --console --server "127.0.0.1:$PORT" --data-dir "$WORK/fresh" > "$WORK/out2" 2> "$WORK/err2"
code=$?
check "no server at start-up: exit code 1" test "$code" = 1
check "no server at start-up: the message" grep -q 'Сервер не найден.' "$WORK/err2"
check "no server at start-up: no log.txt is created" test ! -e "$WORK/fresh/log.txt"

# --- SIGTERM ends cleanly; the history is kept
start_server || { echo "FAILED: demo server did not restart"; exit 1; }
"$KEVROLA" --console --server "127.0.0.1:$PORT" --interval 1 --data-dir "$WORK/data" \
    > "$WORK/out3" 2> "$WORK/err3" &
MON_PID=$!
check "a second run starts afresh and logs everyone as new again" \
    wait_for 10 grep -q '\] New user:Cid$' "$WORK/out3"
kill -TERM "$MON_PID"; wait "$MON_PID"; code=$?
MON_PID=
check "SIGTERM ends with exit code 0" test "$code" = 0
check "the old history is still at the top of log.txt" \
    cmp -s <(head -n 5 "$WORK/data/log.txt") <(sed 's/$/\r/' "$WORK/out")

# --- bad options
for bad in "--interval 0" "--interval abc" "--server a/b" "--server host:99999" "--bogus"; do
    # shellcheck disable=SC2086
    "$KEVROLA" --console $bad > /dev/null 2> "$WORK/err4"
    code=$?
    check "bad option '$bad' gives exit code 2 and a message" \
        bash -c "[ $code = 2 ] && [ -s '$WORK/err4' ]"
done

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
