#!/usr/bin/env bash
# What a user reads from `kevrola --seen` and activity.csv in console mode:
# who is on and since when, asked of the monitor that holds the folder without
# taking it from that monitor; when a watched user was last seen, also once no
# monitor runs; and one line of activity for each poll that completed.
set -uo pipefail
KEVROLA=$1
SERVER=$2
WORK=$(mktemp -d)
SERVER_PID=
MON_PID=
trap 'kill -9 $MON_PID 2>/dev/null; kill $SERVER_PID 2>/dev/null; cat "$WORK/seen" 2>/dev/null; rm -rf "$WORK"' EXIT

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

export LC_ALL=C.UTF-8 TZ=UTC
DATA=$WORK/data
mkdir "$DATA"
printf 'Ann\nCid\n' > "$DATA/watch.txt"
roster Duel -- Ann Bob > "$WORK/status.dat"
start_server || { echo "FAILED: demo server did not start"; exit 1; }

seen() { # names...: the answer on $WORK/seen, its exit code in $code
    "$KEVROLA" --data-dir "$DATA" --seen "$@" > "$WORK/seen" 2> "$WORK/seen.err"
    code=$?
}
says() { grep -qE "$1" "$WORK/seen" || { cat "$WORK/seen"; false; }; }

seen Ann
check "with nothing known: exit code 0" test "$code" = 0
check "... and not seen" says '^Ann: not seen$'
check "... and the folder's lock is not taken" test ! -e "$DATA/kevrola.lock"

"$KEVROLA" --console --server "127.0.0.1:$PORT" --interval 1 --data-dir "$DATA" \
    > "$WORK/out" 2> "$WORK/err" &
MON_PID=$!
check "the monitor polls" wait_for 10 grep -q '\] New user:Bob$' "$WORK/out"

seen Bob 'Zed'
check "while a monitor runs: exit code 0" test "$code" = 0
check "... an unwatched user on since the start is on for at least" \
    says '^Bob: online at least [0-9]+ min, since .+ [0-9]{2}:[0-9]{2}:[0-9]{2}$'
check "... one nobody knows is not seen" says '^Zed: not seen$'
check "... the monitor keeps its folder" running "$MON_PID"

roster Duel -- Bob Cid > "$WORK/status.dat"
check "Cid comes, Ann goes" wait_for 10 grep -q '\] Delete user:Ann$' "$WORK/out"
seen Cid Ann
check "one who came is on since that poll, no lower bound" \
    says '^Cid: online since .+ [0-9]{2}:[0-9]{2}:[0-9]{2} \([0-9]+ min\)$'
check "a watched user who went was last seen" \
    says '^Ann: last seen .+ [0-9]{2}:[0-9]{2}:[0-9]{2} \(online at least [0-9]+ min\)$'

kill -TERM "$MON_PID"
wait "$MON_PID"
MON_PID=
seen Ann Cid Bob
check "with no monitor: exit code 0" test "$code" = 0
check "... the record says when Ann was last seen" says '^Ann: last seen '
check "... and Cid, on until the monitor ended" says '^Cid: last seen .*\(online [0-9]+ min\)$'
check "... an unwatched user is not kept" says '^Bob: not seen$'

"$KEVROLA" --data-dir "$DATA" --seen > /dev/null 2>&1
check "--seen without a name: exit code 2" test $? = 2
"$KEVROLA" --data-dir "$DATA" --seen Ann --no-such-option > /dev/null 2>&1
check "a bad option beside it: exit code 2" test $? = 2

polls=$(grep -c . "$DATA/activity.csv")
check "activity.csv has its header" test "$(head -n 1 "$DATA/activity.csv")" = 'time,users,games'
check "... and a line for each poll, at least the two with changes" test "$polls" -ge 3
check "... each in its form" bash -c "tail -n +2 '$DATA/activity.csv' |
    grep -qvE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z,[0-9]+,[0-9]+\$' && exit 1 || exit 0"

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
