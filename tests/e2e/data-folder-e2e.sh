#!/usr/bin/env bash
# The data folder as an attacker meets it, run as a user would run the program: a folder on the
# way that others can write, the data folder renamed away by another user during polls and one
# of theirs with links put in its place, pipes and devices at its files (also for --seen), a
# proxy password in settings others can read, and the modes of what the program makes.
# Another user's part needs root and setpriv, and is skipped otherwise.
set -uo pipefail
KEVROLA=$1
SERVER=$2
WORK=$(mktemp -d)
# Other users must be able to reach the folders in here.
chmod 755 "$WORK"
SERVER_PID=
MON_PID=
FILLER_PID=
trap 'kill -9 $MON_PID $FILLER_PID 2>/dev/null; kill $SERVER_PID 2>/dev/null; rm -rf "$WORK"' EXIT

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

export LC_ALL=C.UTF-8
roster Duel -- Ann > "$WORK/status.dat"
start_server || { echo "FAILED: demo server did not start"; exit 1; }
printf 'mine\n' > "$WORK/precious"

run() { # data dir, options...: a console run, in the foreground; its exit code in $code
    timeout 20 "$KEVROLA" --console --server "127.0.0.1:$PORT" --interval 1 --data-dir "$@" \
        > "$WORK/out" 2> "$WORK/err"
    code=$?
}
seen() { # data dir: --seen Ann; its exit code in $code
    timeout 20 "$KEVROLA" --data-dir "$1" --seen Ann > "$WORK/out" 2> "$WORK/err"
    code=$?
}
sessions() { # data dir: --sessions Ann; its exit code in $code
    timeout 20 "$KEVROLA" --data-dir "$1" --sessions Ann > "$WORK/out" 2> "$WORK/err"
    code=$?
}
monitor() { # data dir: a console monitor in the background; sets MON_PID
    "$KEVROLA" --console --server "127.0.0.1:$PORT" --interval 1 --data-dir "$1" \
        > "$WORK/mon.out" 2> "$WORK/mon.err" &
    MON_PID=$!
}
mode_of() { stat -c %a "$1"; }

# --- a folder on the way that every user can write
mkdir -m 777 "$WORK/open"
mkdir -m 700 "$WORK/open/data"
run "$WORK/open/data"
check "a folder on the way every user can write: exit code 2" test "$code" = 2
check "... naming it and its mode" \
    grep -qF "every user can write the folder $WORK/open on the way to it (owner root, mode 0777)" \
    "$WORK/err"
check "... and nothing was written" test -z "$(ls -A "$WORK/open/data")"
seen "$WORK/open/data"
check "--seen checks the folders on the way too: exit code 2" test "$code" = 2
check "... and says why" grep -qF "$WORK/open on the way" "$WORK/err"
sessions "$WORK/open/data"
check "--sessions checks them as --seen does: exit code 2" test "$code" = 2
check "... and says why" grep -qF "$WORK/open on the way" "$WORK/err"
chmod 1777 "$WORK/open"
seen "$WORK/open/data"
check "a sticky folder on the way, with a data folder of the user's in it, is fine" \
    test "$code" = 0

# --- pipes and devices at the files of the folder: nothing hangs or floods
mkdir -m 700 "$WORK/special"
printf 'Ann\n' > "$WORK/special/watch.txt"
mkfifo "$WORK/special/lastseen.txt"
seen "$WORK/special"
check "--seen with a FIFO for the record: exit code 2, at once" test "$code" = 2
check "... saying it is no regular file" \
    grep -qF "$WORK/special/lastseen.txt: it is not a regular file" "$WORK/err"
# A session left open sends --sessions to the record for how far it went.
printf 'time,event,name\n2026-12-01T10:00:00Z,joined,"Ann"\n' > "$WORK/special/sessions.csv"
sessions "$WORK/special"
check "--sessions with a FIFO for the record of last seen: it answers at once, exit code 0" \
    test "$code" = 0
check "... with the session it has" grep -qF "Ann: " "$WORK/out"
rm "$WORK/special/sessions.csv"
mkfifo "$WORK/special/sessions.csv"
sessions "$WORK/special"
check "--sessions with a FIFO for the sessions: it does not wait on it" test "$code" != 124
check "... and says it is no regular file" grep -qF "not a regular file" "$WORK/err"
rm "$WORK/special/sessions.csv"
rm "$WORK/special/lastseen.txt"
ln -s /dev/zero "$WORK/special/lastseen.txt"
seen "$WORK/special"
check "--seen with a link to /dev/zero for the record: exit code 2, at once" test "$code" = 2
check "... saying the link is not followed" grep -qF "symbolic link" "$WORK/err"

# Another process keeps a FIFO at activity.csv full, as the attack did: it holds it open at
# both ends, so that it never sees the end of a reader.
mkfifo "$WORK/special/activity.csv"
sh -c 'exec 3<> "$0" && exec yes >&3' "$WORK/special/activity.csv" &
FILLER_PID=$!
monitor "$WORK/special"
check "with a FIFO and a link to /dev/zero at its files, the monitor still polls" \
    wait_for 10 grep -q 'New user:Ann' "$WORK/mon.out"
check "... says what it cannot read" \
    grep -qF "$WORK/special/lastseen.txt: it is a symbolic link, which is not followed" \
    "$WORK/mon.err"
check "... and what it cannot append to" \
    grep -qF "$WORK/special/activity.csv for appending: it is not a regular file" "$WORK/mon.err"
kill -TERM "$MON_PID"
check "... and SIGTERM ends it at once" wait_for 5 stopped "$MON_PID"
wait "$MON_PID"
check "... with exit code 0" test $? = 0
MON_PID=
kill "$FILLER_PID" 2> /dev/null
wait "$FILLER_PID" 2> /dev/null
FILLER_PID=
check "... the link still points where it did" test "$(readlink "$WORK/special/lastseen.txt")" = /dev/zero

# --- a proxy password in settings others can read
mkdir -m 700 "$WORK/proxied"
printf 'proxy=http://bob:s3cret@127.0.0.1:9\n' > "$WORK/proxied/kevrola.ini"
chmod 644 "$WORK/proxied/kevrola.ini"
run "$WORK/proxied"
check "a proxy password in settings others can read: exit code 2" test "$code" = 2
check "... saying so, with the file's mode" \
    grep -qF "$WORK/proxied/kevrola.ini: it holds the proxy's password, and other users can read it (mode 0644)" \
    "$WORK/err"
check "... never showing the password" bash -c "! grep -q s3cret '$WORK/err'"
chmod 600 "$WORK/proxied/kevrola.ini"
run "$WORK/proxied"
check "the same, readable by the user alone: not refused for it" \
    test "$code" != 2 -a -z "$(grep -F "proxy's password" "$WORK/err")"

# --- what the program makes is the user's alone, whatever the umask
(umask 000 && exec "$KEVROLA" --console --server "127.0.0.1:$PORT" --interval 1 \
    --data-dir "$WORK/made/by/it" --save-settings > "$WORK/mon.out" 2> "$WORK/mon.err") &
MON_PID=$!
check "a monitor in a folder it makes polls" wait_for 10 test -s "$WORK/made/by/it/activity.csv"
stop "$MON_PID"
MON_PID=
for folder in made made/by made/by/it; do
    check "a folder it makes under umask 000 is 0700: $folder" test "$(mode_of "$WORK/$folder")" = 700
done
for file in log.txt server.dat activity.csv kevrola.ini; do
    check "a file it makes under umask 000 is 0600: $file" \
        test "$(mode_of "$WORK/made/by/it/$file")" = 600
done

# --- the data folder renamed away by another user during polls
if [ "$(id -u)" = 0 ] && command -v setpriv > /dev/null; then
    as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
    mkdir -m 755 "$WORK/shared"
    mkdir -m 700 "$WORK/shared/data"
    printf 'Bob\n' > "$WORK/shared/data/watch.txt"
    chmod 644 "$WORK/precious"
    monitor "$WORK/shared/data"
    check "the monitor polls in its folder" wait_for 10 grep -q 'New user:Ann' "$WORK/mon.out"
    # Now another user may rename what the folder above holds, as in the attack.
    chmod 777 "$WORK/shared"
    as_nobody sh -c '
        cd "$1" && mv data moved && mkdir data &&
        for f in lastseen.txt activity.csv log.txt watch.txt kevrola.ini; do ln -s "$2" data/$f; done &&
        ln -s "$1/made-here" data/server.dat' sh "$WORK/shared" "$WORK/precious"
    check "another user has put a folder of theirs in its place" \
        test "$(stat -c %U "$WORK/shared/data")" = nobody
    roster Duel -- Ann Bob > "$WORK/status.dat"
    check "the monitor goes on in the folder it holds, under its new name" \
        wait_for 10 grep -q 'New user:Bob' "$WORK/shared/moved/log.txt"
    sleep 2
    check "... the watched user's record goes there too" \
        grep -q ' Bob$' "$WORK/shared/moved/lastseen.txt"
    check "... nothing was written through their links" test "$(cat "$WORK/precious")" = mine
    check "... no file was made where their dangling link points" test ! -e "$WORK/shared/made-here"
    check "... their folder holds only their links" \
        test "$(find "$WORK/shared/data" -mindepth 1 ! -type l | wc -l)" = 0
    check "... and the monitor said nothing went wrong" test ! -s "$WORK/mon.err"
    kill -TERM "$MON_PID"
    wait "$MON_PID"
    check "SIGTERM ends it with exit code 0" test $? = 0
    MON_PID=
    check "... and its lock goes from the folder it held" test ! -e "$WORK/shared/moved/kevrola.lock"
    run "$WORK/shared/data"
    check "a start on their folder is refused: exit code 2" test "$code" = 2
    check "... it is another user's" grep -qF "$WORK/shared/data: it belongs to another user, nobody" \
        "$WORK/err"
else
    echo "skipped: the folder swap by another user needs root and setpriv"
fi

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
