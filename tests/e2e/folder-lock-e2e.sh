#!/usr/bin/env bash
# One monitor per data folder, as a user meets it in console mode: a second
# monitor on the folder refuses to start and says who has it, however old that
# one's lock; the history is written once; the lock of a monitor killed with
# SIGKILL does not block the next start, and a clean end leaves no lock behind.
set -uo pipefail
KEVROLA=$1
SERVER=$2
WORK=$(mktemp -d)
SERVER_PID=
MON_PID=
trap 'kill -9 $MON_PID 2>/dev/null; kill $SERVER_PID 2>/dev/null; rm -rf "$WORK"' EXIT

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

mkdir "$WORK/data"
LOCK=$WORK/data/kevrola.lock
roster Duel -- Ann Bob > "$WORK/status.dat"
start_server || { echo "FAILED: demo server did not start"; exit 1; }

monitor() { # out, err: a console monitor on the data folder, in the background; sets MON_PID
    "$KEVROLA" --console --server "127.0.0.1:$PORT" --interval 1 --data-dir "$WORK/data" \
        > "$1" 2> "$2" &
    MON_PID=$!
}
second() { # out, err: another one, in the foreground; its exit code in $code
    "$KEVROLA" --console --server "127.0.0.1:$PORT" --interval 1 --data-dir "$WORK/data" \
        > "$1" 2> "$2"
    code=$?
}

monitor "$WORK/out1" "$WORK/err1"
FIRST=$MON_PID
check "the first monitor polls" wait_for 10 grep -q '\] New user:Bob$' "$WORK/out1"

second "$WORK/out2" "$WORK/err2"
check "a second monitor on the folder ends with exit code 3" test "$code" = 3
check "... says which process holds the folder" grep -qF "process $FIRST " "$WORK/err2"
check "... and which folder" grep -qF "$WORK/data" "$WORK/err2"
check "... and logs nothing" test ! -s "$WORK/out2"

# The age of a lock says nothing about its holder.
touch -d '30 days ago' "$LOCK"
second "$WORK/out3" "$WORK/err3"
check "a lock a month old of a running monitor still holds" test "$code" = 3

roster Duel -- Bob Cid > "$WORK/status.dat"
check "the first monitor goes on" wait_for 10 grep -q '\] Delete user:Ann$' "$WORK/out1"
check "log.txt holds its lines, each once" cmp -s <(sed 's/$/\r/' "$WORK/out1") "$WORK/data/log.txt"

kill -KILL "$FIRST"
wait "$FIRST" 2> /dev/null
MON_PID=
check "a monitor killed with SIGKILL leaves its lock" test -e "$LOCK"
monitor "$WORK/out4" "$WORK/err4"
check "the next monitor takes the folder over" wait_for 10 grep -q '\] New user:Cid$' "$WORK/out4"
check "... without a word of another monitor" bash -c "! grep -q 'in use' '$WORK/err4'"
kill -TERM "$MON_PID"
wait "$MON_PID"
code=$?
MON_PID=
check "SIGTERM ends it with exit code 0" test "$code" = 0
check "... and its lock goes with it" test ! -e "$LOCK"

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
