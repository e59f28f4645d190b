#!/usr/bin/env bash
# The size limit on the status file, as a user meets it in console mode: a file
# over --max-status-size fails the poll with a message that names the limit,
# leaves no server.dat and no history line, and the next file that fits is
# compared with the last good one. The server is given as users paste it.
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
roster Duel -- Ann Bob > "$WORK/status.dat"
start_server || { echo "FAILED: demo server did not start"; exit 1; }

"$KEVROLA" --console --server "http://127.0.0.1:$PORT/" --interval 1 --max-status-size 1 \
    --data-dir "$WORK/data" > "$WORK/out" 2> "$WORK/err" &
MON_PID=$!
check "the server given as http://HOST:PORT/ is polled" \
    wait_for 10 grep -q '\] New user:Bob$' "$WORK/out"

# Two MiB of users: a real roster, only too large.
big() { printf 'x\r\n[GAMES]\r\n[USERS]\r\n'; seq 1 200000 | awk '{ printf "7,100,user%d\r\n", $1 }'; }
big > "$WORK/big.dat"
mv "$WORK/big.dat" "$WORK/status.dat"
check "a status file over the limit fails the poll with a message naming the limit" \
    wait_for 10 grep -q 'larger than the limit of 1 MiB (1048576 bytes)' "$WORK/err"
check "... and the address" grep -qF "127.0.0.1:$PORT/status/server.dat" "$WORK/err"
check "... and leaves no server.dat" test ! -e "$WORK/data/server.dat"
check "... nor a history line" bash -c "! grep -q user1 '$WORK/data/log.txt'"

roster Duel -- Bob Cid > "$WORK/status.dat"
check "the next file that fits is compared with the last good one" \
    wait_for 10 grep -q '\] Delete user:Ann$' "$WORK/out"
events() { sed 's/^.*\[[^]]*\]/]/' "$1"; }
expected=$'] New game:Duel\n] New user:Ann\n] New user:Bob\n] New user:Cid\n] Delete user:Ann'
check "the history holds the real changes only" test "$(events "$WORK/out")" = "$expected"

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
