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

# --- the notify command, the offline state and settings that stay
mkdir "$WORK/kept"
printf 'Cid\n' > "$WORK/kept/watch.txt"
# Records each run's arguments, one run a line.
printf '#!/bin/sh\nprintf "%%s|%%s\\n" "$#" "$1" >> "%s"\n' "$WORK/heard" > "$WORK/notify"
chmod +x "$WORK/notify"
heard() { test "$(cat "$WORK/heard" 2> /dev/null)" = "$1"; }
said() { # file, count, text: that many lines of stderr say it
    test "$(grep -c -- "$3" "$1")" = "$2"
}
roster "Capture the Flag" -- Ann Bob > "$WORK/status.dat"
"$KEVROLA" --console --server "127.0.0.1:$PORT" --interval 1 --keep-running \
    --notify-command "$WORK/notify" --data-dir "$WORK/kept" --save-settings \
    > "$WORK/out5" 2> "$WORK/err5" &
MON_PID=$!
check "--save-settings writes the run's options into kevrola.ini" \
    wait_for 10 grep -qs '^keep-running=true' "$WORK/kept/kevrola.ini"
check "... all of them" bash -c "grep -q '^server=127.0.0.1:$PORT' '$WORK/kept/kevrola.ini' &&
    grep -q '^interval=1' '$WORK/kept/kevrola.ini' && grep -q '^notify=watched' '$WORK/kept/kevrola.ini' &&
    grep -qF 'notify-command=$WORK/notify' '$WORK/kept/kevrola.ini'"
wait_for 10 grep -q '\] New user:Bob$' "$WORK/out5"
roster "Capture the Flag" -- Ann Cid > "$WORK/status.dat"
check "a watched user's arrival runs the notify command with the summary as its one argument" \
    wait_for 10 heard "1|Cid came online"

kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null
check "--keep-running: a server gone says so on stderr" \
    wait_for 15 said "$WORK/err5" 1 'Server not reachable since'
check "... and the notify command hears it" \
    wait_for 5 grep -q '^1|Server not reachable since' "$WORK/heard"
sleep 3
check "... once, however often it checks again, and the program stays" \
    bash -c "kill -0 $MON_PID && [ \$(grep -c 'Server not reachable' '$WORK/err5') = 1 ]"
roster "Capture the Flag" -- Ann > "$WORK/status.dat"
# The same server back on its port, which another process may hold for a moment.
port=$PORT
wait_for 20 start_server "$port" ||
    { echo "FAILED: demo server did not come back on port $port"; cat "$WORK/server.out"; exit 1; }
check "the server back: one line on stderr" wait_for 15 said "$WORK/err5" 1 'Server reachable again'
check "... the poll that follows logs as usual" wait_for 10 grep -q '\] Delete user:Cid$' "$WORK/out5"
check "... the notify command hears of the return at once" \
    wait_for 10 grep -qx '1|Server reachable again' "$WORK/heard"
check "... and of the watched user's leave a poll later, in case he comes back (--settle 1)" \
    wait_for 10 grep -qx '1|Cid went offline' "$WORK/heard"
check "the notify command ran once for each summary" test "$(wc -l < "$WORK/heard")" = 4
kill -TERM "$MON_PID"; wait "$MON_PID"; code=$?
MON_PID=
check "... and SIGTERM still ends it with exit code 0" test "$code" = 0

# The next run takes what was saved: the server, the watch list's command, keep-running.
roster "Capture the Flag" -- Cid > "$WORK/status.dat"
: > "$WORK/heard"
"$KEVROLA" --console --data-dir "$WORK/kept" > "$WORK/out6" 2> "$WORK/err6" &
MON_PID=$!
check "a run without options polls the saved server" wait_for 10 grep -q '\] New user:Cid$' "$WORK/out6"
check "... runs the saved command for the watched users online at start" \
    wait_for 10 heard "1|Cid is online"
kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null
check "... and keeps running when the server goes" \
    wait_for 15 said "$WORK/err6" 1 'Server not reachable since'
kill -TERM "$MON_PID"; wait "$MON_PID"
MON_PID=
SERVER_PID=

# A bad value in the file: exit code 2, a message that names the file, the key
# and the value, and nothing written, not even with --save-settings.
mkdir "$WORK/bad"
printf '[General]\ninterval=soon\n' > "$WORK/bad/kevrola.ini"
cp "$WORK/bad/kevrola.ini" "$WORK/bad.ini"
"$KEVROLA" --console --server "127.0.0.1:$port" --data-dir "$WORK/bad" --save-settings \
    > /dev/null 2> "$WORK/err7"
code=$?
check "a bad value in kevrola.ini gives exit code 2" test "$code" = 2
check "... and names the file, the key and the value" \
    grep -qF "$WORK/bad/kevrola.ini: bad value for interval: \"soon\"" "$WORK/err7"
check "... and writes nothing" bash -c "cmp -s '$WORK/bad.ini' '$WORK/bad/kevrola.ini' &&
    [ \"\$(ls '$WORK/bad')\" = kevrola.ini ]"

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
