#!/usr/bin/env bash
# The program's files on Windows paths, under Wine: a data folder given with a drive letter and
# backslashes in a folder whose name has spaces and non-ASCII letters, its lock against a
# second monitor, the settings file, the notify command (and its limit, which stops what it left
# running), the Run-key autostart written from
# such a folder, and the lines in the ANSI code page (1251) byte for byte.
#
# Arguments: the portable folder, kevrola-demo-server.exe, the build's wine-run.sh.
set -uo pipefail
PORTABLE=$1
DEMO=$2
WINE_RUN=$3

WORK=$(mktemp -d)
# The data folders beside the build's portable folder, not under /tmp: Wine shows no sticky bit,
# so to a Windows program every user may rename what /tmp holds, and the data folder's check
# refuses it. (The rest stays in a short path: a watched name below holds one, and messages cut
# names at 64 characters.)
DATA_ROOT=$(mktemp -d -p "$(cd "$PORTABLE/.." && pwd)" wine-data.XXXXXX)
SERVER_PID=
MON_PID=
# shellcheck source=wine-lib.sh
source "$(dirname "$0")/wine-lib.sh"
RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
cleanup() {
    stop "$MON_PID" "$SERVER_PID"
    "$WINE_RUN" reg delete "$RUN_KEY" /v Kevrola /f > /dev/null 2>&1
    rm -rf "$WORK" "$DATA_ROOT"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export LC_ALL=C.UTF-8
unset LANG LANGUAGE

APP="$WORK/Мои программы/Kevrola"
DATA="$DATA_ROOT/Данные игрока/мой сервер"
mkdir -p "$APP" "$(dirname "$DATA")"
cp -r "$PORTABLE/." "$APP/"
EXE="$APP/kevrola.exe"
DATA_WIN=$(winpath "$DATA")

roster "Duel" -- Ann Bob > "$WORK/status.dat"
start_server || give_up "the demo server did not start under Wine" "$WORK/server.out"

# --- the data folder, the settings and the notify command, on Windows paths
# A batch file in a folder with spaces, which cmd runs when the program names it.
HOOK_DIR="$WORK/hook dir"
mkdir -p "$HOOK_DIR"
# It writes its argument as cmd hands it over, quotes and all, which is safe only as long as
# the argument reached it as one quoted word.
printf '@echo %%1>> "%s"\r\n' "$(winpath "$WORK/notified.txt")" > "$HOOK_DIR/tell me.cmd"
printf 'Cid\r\n' > "$WORK/watch.txt"
"$WINE_RUN" "$EXE" --console --server "127.0.0.1:$PORT" --interval 1 --data-dir "$DATA_WIN" \
    --notify-command "$(winpath "$HOOK_DIR/tell me.cmd")" --save-settings \
    > "$WORK/out1" 2> "$WORK/err1" &
MON_PID=$!
check "--data-dir with a drive letter and backslashes is created and used" \
    wait_for 30 grep -q 'New user:Bob' "$DATA/log.txt"
check "kevrola.ini is written there" test -f "$DATA/kevrola.ini"
check "... with the notify command as given" \
    grep -qF "tell me.cmd" "$DATA/kevrola.ini"
check "the lock is in the data folder" test -e "$DATA/kevrola.lock"

"$WINE_RUN" "$EXE" --console --server "127.0.0.1:$PORT" --data-dir "$DATA_WIN" \
    > "$WORK/out2" 2> "$WORK/err2"
code=$?
check "a second monitor on the folder ends with exit code 3" test "$code" = 3
# The message is in the console's code page, which may not have the folder's letters.
check "... saying that another monitor holds it" grep -qF "in use by another monitor" "$WORK/err2"

cp "$WORK/watch.txt" "$DATA/watch.txt"
roster "Duel" -- Ann Bob Cid > "$WORK/status.dat"
check "the notify command from the settings runs for a watched user" \
    wait_for 30 grep -q 'Cid' "$WORK/notified.txt"
# A name from the server that would end cmd's quoting and run a command of its own: the batch
# file gets it as it was sent, and nothing else runs. (A name with %OS% in it is not checked
# here: Wine's cmd expands variables once more in a batch file's %1, which Windows does not.)
OWNED=$(winpath "$WORK/owned.txt")
EVIL="Eve\" & echo owned> $OWNED & \"x"
printf 'Cid\r\n%s\r\n' "$EVIL" > "$DATA/watch.txt"
roster "Duel" -- Ann Bob Cid "$EVIL" > "$WORK/status.dat"
check "a watched name with quotes and & reaches the batch file whole" \
    wait_for 30 grep -qF "$OWNED" "$WORK/notified.txt"
check "... and runs no command of its own" test ! -e "$WORK/owned.txt"
stop "$MON_PID"
MON_PID=

# The settings alone bring the same run back: the notify command from kevrola.ini.
rm -f "$WORK/notified.txt"
roster "Duel" -- Ann > "$WORK/status.dat"
"$WINE_RUN" "$EXE" --console --data-dir "$DATA_WIN" > "$WORK/out3" 2> "$WORK/err3" &
MON_PID=$!
check "a run with only --data-dir reads its server from kevrola.ini" \
    wait_for 30 grep -q 'New user:Ann' "$WORK/out3"
stop "$MON_PID"
MON_PID=
[ "$failures" = 0 ] || cat "$WORK/err1" "$WORK/err2" "$WORK/err3" "$DATA/kevrola.ini"

# --- the Run-key autostart, written from the folder with spaces and non-ASCII letters
"$WINE_RUN" "$EXE" --autostart on --data-dir "$DATA_WIN" --interval 5 > "$WORK/out4" 2> "$WORK/err4"
check "--autostart on ends with 0" test $? = 0
value=$(reg_value "$RUN_KEY" Kevrola)
check "the Run value names the exe in quotes, in Windows' form" \
    grep -qF "\"$(winpath "$APP")\\kevrola.exe\"" <<< "$value"
check "... and repeats the data folder" grep -qF "Данные игрока" <<< "$value"
"$WINE_RUN" "$EXE" --autostart off > "$WORK/out5" 2> "$WORK/err5"
check "--autostart off removes it" test -z "$(reg_value "$RUN_KEY" Kevrola)"
[ "$failures" = 0 ] || { cat "$WORK/err4"; echo "Run value: $value"; }

# --- the notify command's time limit reaches what it leaves behind: a batch file that starts a
# program in the background and ends at once. The run's job object takes the program too, and
# the limit (10 s) stops it, 290 s before it would have ended. The count tells it from others.
LEFT_N=$((300 + RANDOM % 500))
LEFT="$DATA_ROOT/left behind"
mkdir -p "$LEFT"
printf '@start "" /b ping -n %s 127.0.0.1 > nul\r\n' "$LEFT_N" > "$LEFT/leave.cmd"
printf 'Ann\r\n' > "$LEFT/watch.txt"
roster "Duel" -- Ann > "$WORK/status.dat"
"$WINE_RUN" "$EXE" --console --server "127.0.0.1:$PORT" --interval 1 --data-dir "$(winpath "$LEFT")" \
    --notify-command "$(winpath "$LEFT/leave.cmd")" > "$WORK/out7" 2> "$WORK/err7" &
MON_PID=$!
# Functions, not bash -c: a shell whose own command line names the program would match too.
left_running() { pgrep -f "ping.exe -n $LEFT_N " > /dev/null; }
left_stopped() { ! left_running; }
before=$failures
check "a notify command's program in the background runs on after the command ended" \
    wait_for 30 left_running
[ "$failures" = "$before" ] || { cat "$WORK/out7" "$WORK/err7"; pgrep -af 'ping|cmd' || true; }
check "... until the command's limit stops it" wait_for 20 left_stopped
stop "$MON_PID"
MON_PID=

# --- the ANSI code page: a Cyrillic user name from the status file reaches log.txt as the
# server sent it, in code page 1251, beside a date and time in the same code page. Wine takes
# the code page from LC_ALL; ru_RU.UTF-8 need not be installed, and then Wine can start no
# program from a folder with non-ASCII letters: this copy is in an ASCII one.
CP="$DATA_ROOT/cp1251"
mkdir -p "$CP/app"
cp -r "$PORTABLE/." "$CP/app/"
printf 'Kevrola status\r\n[GAMES]\r\n[USERS]\r\n7,100,%s\r\n' "$(printf 'Иван' | iconv -f UTF-8 -t CP1251)" \
    > "$WORK/status.dat"
LC_ALL=ru_RU.UTF-8 "$WINE_RUN" "$CP/app/kevrola.exe" --console --server "127.0.0.1:$PORT" --interval 1 \
    --data-dir "$(winpath "$CP")" > "$WORK/out6" 2> "$WORK/err6" &
MON_PID=$!
name=$(printf 'New user:Иван' | iconv -f UTF-8 -t CP1251)
check "under code page 1251 the name reaches log.txt byte for byte" \
    wait_for 30 grep -qaF "$name" "$CP/log.txt"
check "... and the whole line is valid code page 1251 text" \
    bash -c "iconv -f CP1251 -t UTF-8 < '$CP/log.txt' | grep -qE '^.*[0-9]{1,2}:[0-9]{2}:[0-9]{2}.*\\] New user:Иван'\$'\\r''\$'"
stop "$MON_PID"
MON_PID=
[ "$failures" = 0 ] || { cat "$WORK/err6"; od -c "$CP/log.txt" | head; }

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
