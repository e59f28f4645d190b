#!/usr/bin/env bash
# The monitor as an attacker meets it, run as a user would run it: a data
# folder or settings of another user, names that are terminal escape
# sequences, on a terminal and on a pipe, a name that looks like an option of
# the notify command, and settings values of megabytes.
set -uo pipefail
KEVROLA=$1
SERVER=$2
WORK=$(mktemp -d)
# Other users' folders go in here: they must be able to reach them, and make them.
chmod 755 "$WORK"
mkdir -m 1777 "$WORK/public"
trap 'kill $SERVER_PID $MON_PID 2>/dev/null; rm -rf "$WORK"' EXIT
SERVER_PID=
MON_PID=

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

ESC=$'\e'
TITLE="${ESC}]0;owned"$'\a'
CLEAR="${ESC}[2J"
CSI=$'\xc2\x9b'31m
# U+202E, which shows the rest of a line backwards: "ann" and then "exe.txt" read as "txt.exe".
RLO=ann$'\xe2\x80\xae'exe.txt
roster "g1" -- Ann "$TITLE" "$CLEAR" $'x\by' "$CSI" "$RLO" -rf > "$WORK/status.dat"
start_server || { echo "FAILED: demo server did not start"; exit 1; }
cat > "$WORK/evil.sh" << EOS
#!/bin/sh
touch "$WORK/evil-ran"
EOS
cat > "$WORK/heard.sh" << EOS
#!/bin/sh
printf '%s\n' "\$1" >> "$WORK/heard"
EOS
chmod 755 "$WORK/evil.sh" "$WORK/heard.sh"

run() { # data dir, options...: a console run, stopped after 20 s at the latest
    timeout 20 "$KEVROLA" --console --server "127.0.0.1:$PORT" --data-dir "$@"
}

# --- data folders and files that another user can write are refused
if [ "$(id -u)" = 0 ] && command -v setpriv > /dev/null; then
    as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
    as_nobody mkdir -m 755 "$WORK/public/theirs"
    printf 'notify-command=%s\nnotify=all\n' "$WORK/evil.sh" |
        as_nobody tee "$WORK/public/theirs/kevrola.ini" > /dev/null
    run "$WORK/public/theirs" > /dev/null 2> "$WORK/err1"
    code=$?
    check "another user's data folder: exit code 2" test "$code" = 2
    check "... the message names the folder, its owner and its mode" \
        grep -qF "$WORK/public/theirs: it belongs to another user, nobody (mode 0755)" "$WORK/err1"
    check "... and nothing in it ran or was written" \
        test ! -e "$WORK/evil-ran" -a ! -e "$WORK/public/theirs/log.txt"

    mkdir -m 700 "$WORK/mine"
    printf 'notify-command=%s\nnotify=all\n' "$WORK/evil.sh" > "$WORK/mine/kevrola.ini"
    chown 65534 "$WORK/mine/kevrola.ini"
    run "$WORK/mine" > /dev/null 2> "$WORK/err2"
    code=$?
    check "another user's settings in my folder: exit code 2, naming the file" \
        test "$code" = 2 -a -n "$(grep -F "$WORK/mine/kevrola.ini" "$WORK/err2")"
    rm -f "$WORK/mine/kevrola.ini"
    as_nobody sh -c "printf 'Ann\n' > '$WORK/public/watch-of-nobody'"
    mv "$WORK/public/watch-of-nobody" "$WORK/mine/watch.txt"
    run "$WORK/mine" > /dev/null 2> "$WORK/err3"
    code=$?
    check "another user's watch list: exit code 2" test "$code" = 2
    check "... naming it" grep -qF "$WORK/mine/watch.txt" "$WORK/err3"
    rm -f "$WORK/mine/watch.txt"

    # The victim is an ordinary user now, for whom permission bits count.
    cp "$KEVROLA" "$WORK/kevrola"
    chmod 755 "$WORK/kevrola"
    for mode in 777 770; do
        as_nobody mkdir -m "$mode" "$WORK/public/shared-$mode"
        as_nobody env HOME="$WORK/public" timeout 20 "$WORK/kevrola" --console \
            --server "127.0.0.1:$PORT" --data-dir "$WORK/public/shared-$mode" \
            > /dev/null 2> "$WORK/err-$mode"
        echo $? > "$WORK/code-$mode"
    done
    check "a folder every user may write: exit code 2" test "$(cat "$WORK/code-777")" = 2
    check "... and the message says so" grep -q "every user can write it (owner nobody, mode 0777)" \
        "$WORK/err-777"
    check "a folder a shared group may write: exit code 2" test "$(cat "$WORK/code-770")" = 2
    check "... and the message names the group" \
        grep -q "the group nogroup can write it (owner nobody, mode 0770)" "$WORK/err-770"
    as_nobody mkdir -m 700 "$WORK/public/private"
    as_nobody env HOME="$WORK/public" "$WORK/kevrola" --console --server "127.0.0.1:$PORT" \
        --interval 1 --data-dir "$WORK/public/private" > "$WORK/out-private" 2> "$WORK/err-private" &
    MON_PID=$!
    check "a folder of the user's own is taken" wait_for 10 grep -q 'New user:Ann' "$WORK/out-private"
    stop "$MON_PID"
    MON_PID=
else
    echo "skipped: the other user's files need root and setpriv"
fi

# --- names that are escape sequences: escaped on a terminal, the log's bytes on a pipe
mkdir -m 700 "$WORK/pipe" "$WORK/tty"
printf -- '-rf\n' > "$WORK/tty/watch.txt"
run "$WORK/pipe" --interval 1 > "$WORK/out-pipe" 2> "$WORK/err-pipe" &
MON_PID=$!
check "on a pipe: the names arrive" wait_for 10 grep -q 'New user:-rf' "$WORK/out-pipe"
check "... as the bytes of log.txt" cmp -s <(sed 's/$/\r/' "$WORK/out-pipe") "$WORK/pipe/log.txt"
check "... escape sequences included" grep -qF "New user:$TITLE" "$WORK/out-pipe"
stop "$MON_PID"
MON_PID=

# script(1) gives the monitor a terminal for stdout and records what reached it.
script -qfec "'$KEVROLA' --console --server 127.0.0.1:$PORT --interval 1 --data-dir '$WORK/tty' \
    --notify-command '$WORK/heard.sh' 2> '$WORK/err-tty'" "$WORK/typescript" > /dev/null &
MON_PID=$!
check "on a terminal: the names arrive" wait_for 10 grep -q 'New user:-rf' "$WORK/typescript"
check "... the title sequence shown as text" grep -qF 'New user:\x1b]0;owned\x07' "$WORK/typescript"
check "... the clear-screen sequence too" grep -qF 'New user:\x1b[2J' "$WORK/typescript"
check "... the backspace too" grep -qF 'New user:x\x08y' "$WORK/typescript"
check "... and the C1 introducer" grep -qF 'New user:\x9b31m' "$WORK/typescript"
check "... and the right-to-left override as \\u202e" \
    grep -qF 'New user:ann\u202eexe.txt' "$WORK/typescript"
check "... so no escape byte reached the terminal" \
    bash -c "! grep -q \$'\\e\\|\\x08\\|\\xc2\\x9b' '$WORK/typescript'"
check "log.txt keeps the names byte for byte" grep -qF "New user:$TITLE" "$WORK/tty/log.txt"
check "... the override too" grep -qF "New user:$RLO" "$WORK/tty/log.txt"
check "the notify command's message does not start with -" \
    wait_for 10 grep -qx ' -rf is online' "$WORK/heard"
kill "$SERVER_PID"
wait "$SERVER_PID" 2> /dev/null
wait_for 15 stopped "$MON_PID"
MON_PID=
start_server || { echo "FAILED: demo server did not restart"; exit 1; }

# --- a floor the disk is below: nothing is appended, and it says so
mkdir -m 700 "$WORK/floor"
run "$WORK/floor" --interval 1 --log-min-free 1048576 > "$WORK/out-floor" 2> "$WORK/err-floor" &
MON_PID=$!
check "below the free-space floor: the poll says why the log is not written" \
    wait_for 10 grep -q "Not writing to file $WORK/floor/log.txt: its disk has .* free" "$WORK/err-floor"
sleep 2.5
check "... and log.txt holds nothing" test ! -s "$WORK/floor/log.txt"
stop "$MON_PID"
MON_PID=

# --- a settings value of megabytes: a short message, at once
mkdir -m 700 "$WORK/long" "$WORK/huge"
{ printf 'server='; head -c 60000 /dev/zero | tr '\0' 'a'; printf '%s\n' "$ESC[2J"; } \
    > "$WORK/long/kevrola.ini"
# The file's server is the one taken: none on the command line.
timeout 20 "$KEVROLA" --console --data-dir "$WORK/long" > /dev/null 2> "$WORK/err-long"
code=$?
check "a bad server value of 60 KB: exit code 2" test "$code" = 2
check "... with a message of a line, the value cut short" \
    test "$(wc -c < "$WORK/err-long")" -lt 1000 -a "$(wc -l < "$WORK/err-long")" = 1
{ printf 'server='; head -c 100000000 /dev/zero | tr '\0' 'a'; echo; } > "$WORK/huge/kevrola.ini"
timeout 20 "$KEVROLA" --console --data-dir "$WORK/huge" > /dev/null 2> "$WORK/err-huge"
code=$?
check "a settings file of 100 MB is not read: exit code 2" test "$code" = 2
check "... and says why" grep -q 'is larger than 65536 bytes' "$WORK/err-huge"

# --- a proxy password: out of the process's command line, which every user may read, and out
# of every message
mkdir -m 700 "$WORK/proxy"
"$KEVROLA" --console --keep-running --server "127.0.0.1:$PORT" --data-dir "$WORK/proxy" \
    --proxy 'http://bob:pa/ss@127.0.0.1:1' > /dev/null 2> "$WORK/err-proxy" &
MON_PID=$!
check "a proxy that cannot be reached is told of" \
    wait_for 10 grep -q 'the proxy 127.0.0.1:1' "$WORK/err-proxy"
tr '\0' ' ' < "/proc/$MON_PID/cmdline" > "$WORK/cmdline"
check "the command line others read shows the password as stars" \
    grep -qF -- '--proxy http://bob:*****@127.0.0.1:1' "$WORK/cmdline"
check "... and ps does too" bash -c "ps -o args= -p $MON_PID | grep -qF 'bob:*****@'"
check "... and the message never names it" bash -c "! grep -q 'pa/ss' '$WORK/err-proxy'"
stop "$MON_PID"
MON_PID=

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
