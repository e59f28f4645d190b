#!/usr/bin/env bash
# What a user reads from `kevrola --sessions NAME`: the sessions of a watched
# user from sessions.csv as real console runs wrote it, one still going on
# asked of the monitor that holds the folder (whose lock it never takes), the
# run's end and a killed run, damaged lines, a pipe in the file's place, and
# the exit codes of bad options.
set -uo pipefail
KEVROLA=$1
SERVER=$2
WORK=$(mktemp -d)
SERVER_PID=
MON_PID=
trap 'kill -9 $MON_PID 2>/dev/null; kill $SERVER_PID 2>/dev/null; cat "$WORK/said" 2>/dev/null; rm -rf "$WORK"' EXIT

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

export LC_ALL=C.UTF-8 TZ=UTC
DATA=$WORK/data
mkdir "$DATA"
printf 'Ann\nCid\n' > "$DATA/watch.txt"
roster Duel -- Ann Bob > "$WORK/status.dat"
start_server || { echo "FAILED: demo server did not start"; exit 1; }

sessions() { # arguments...: the answer on $WORK/said, stderr on $WORK/said.err, exit code in $code
    "$KEVROLA" --data-dir "$DATA" --sessions "$@" > "$WORK/said" 2> "$WORK/said.err"
    code=$?
}
says() { grep -qE "$1" "$WORK/said" || { cat "$WORK/said"; false; }; }
record() { tail -n +2 "$DATA/sessions.csv" | cut -d, -f2-; }
monitor() {
    "$KEVROLA" --console --server "127.0.0.1:$PORT" --interval 1 --data-dir "$DATA" \
        >> "$WORK/out" 2>> "$WORK/err" &
    MON_PID=$!
}
STAMP='[0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}|[0-9]+ [A-Z][a-z]{2} [0-9]{4} [0-9:]{8}'

sessions Ann
check "with no record: exit code 0" test "$code" = 0
check "... no sessions" says '^Ann: no sessions recorded$'
check "... and why" says '^Only the users in watch.txt are recorded'

monitor
check "the monitor polls" wait_for 10 grep -q '\] New user:Bob$' "$WORK/out"
sessions Ann
check "while the monitor runs: exit code 0" test "$code" = 0
check "... the session goes on" says "^($STAMP) – online now, [0-9]+ min\$"
check "... its total" says '^Ann: [0-9]+ min in 1 session$'
check "... and the folder's lock is not taken from the monitor" running "$MON_PID"

roster Duel -- Bob Cid > "$WORK/status.dat"
check "Cid comes, Ann goes" wait_for 10 grep -q '\] Delete user:Ann$' "$WORK/out"
sessions Ann
check "Ann's session has its end" says "^($STAMP) – [0-9:]{8}, [0-9]+ min\$"
sessions Cid --days 1
check "Cid's has begun" says "^($STAMP) – online now, "
# A poll or two more, so that Cid was seen after the poll that found her.
sleep 2.5
sessions Bob
check "an unwatched user has none" says '^Bob: no sessions recorded$'

kill -TERM "$MON_PID"
wait "$MON_PID"
MON_PID=
check "the run's end closes what was open" test "$(record | tail -n 1)" = 'unknown,"Cid"'
sessions Cid
check "... so Cid's end is not known, but when it was last seen" \
    says "^($STAMP) – end not known, after [0-9:]{8}, at least [0-9]+ min\$"

monitor
check "a second run finds Cid on" wait_for 10 bash -c "tail -n 1 '$DATA/sessions.csv' | grep -q 'joined,\"Cid\"'"
sleep 2
kill -9 "$MON_PID"
wait "$MON_PID" 2> /dev/null
MON_PID=
check "a killed run leaves Cid's session open" test "$(record | tail -n 1)" = 'joined,"Cid"'
sessions Cid
check "... which reads as cut short, after the last poll lastseen.txt knows" \
    says "^($STAMP) – end not known, after [0-9:]{8}, at least [0-9]+ min\$"
check "... with both sessions in the total" says '^Cid: [0-9]+ min in 2 sessions$'
roster Duel -- Bob > "$WORK/status.dat"
monitor
check "the next run closes it" wait_for 10 bash -c "tail -n 1 '$DATA/sessions.csv' | grep -q 'unknown,\"Cid\"'"
kill -TERM "$MON_PID"
wait "$MON_PID"
MON_PID=

check "sessions.csv is the user's alone" test "$(stat -c %a "$DATA/sessions.csv")" = 600
printf '2026-12-1\ngarbage\n' >> "$DATA/sessions.csv"
sessions Cid
check "damaged lines: still exit code 0" test "$code" = 0
check "... they are counted on stderr" grep -q 'sessions.csv: damaged lines skipped: 2$' "$WORK/said.err"
check "... and the sessions are all there" says '^Cid: [0-9]+ min in 2 sessions$'

mv "$DATA/sessions.csv" "$WORK/sessions.csv"
mkfifo "$DATA/sessions.csv"
timeout 10 "$KEVROLA" --data-dir "$DATA" --sessions Cid > "$WORK/said" 2> "$WORK/said.err"
check "a pipe in its place: no hang, exit code 0" test $? = 0
check "... and a message" grep -q 'sessions.csv: it is not a regular file' "$WORK/said.err"
rm "$DATA/sessions.csv"

for bad in "--days 0" "--days 3661" "--days x" "--days -1"; do
    # shellcheck disable=SC2086
    "$KEVROLA" --data-dir "$DATA" --sessions Ann $bad > /dev/null 2>&1
    check "$bad: exit code 2" test $? = 2
done
"$KEVROLA" --data-dir "$DATA" --sessions > /dev/null 2>&1
check "--sessions without a name: exit code 2" test $? = 2
"$KEVROLA" --data-dir "$DATA" --days 3 > /dev/null 2>&1
check "--days alone: exit code 2" test $? = 2
"$KEVROLA" --data-dir "$DATA" --sessions Ann Bob > /dev/null 2>&1
check "a second name: exit code 2" test $? = 2

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
