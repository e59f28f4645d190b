#!/usr/bin/env bash
# --autostart on|off as a user runs it: the entry lands in the XDG autostart folder, passes
# desktop-file-validate, and a real reader of desktop entries (GLib's `gio launch`, as GNOME
# starts autostart entries) starts the program with exactly the options given, a data folder
# full of characters a shell would take apart included. Skipped (77) without gio or
# desktop-file-validate.
set -uo pipefail
KEVROLA=$1
SERVER=$2
WORK=$(mktemp -d)
trap 'kill $SERVER_PID 2>/dev/null; rm -rf "$WORK"' EXIT
SERVER_PID=

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

need_tools gio desktop-file-validate

export HOME=$WORK/home
export XDG_CONFIG_HOME=$WORK/config
mkdir -p "$HOME"
entry=$XDG_CONFIG_HOME/autostart/kevrola.desktop

roster "Ice Castle 2v2" -- Ann > "$WORK/status.dat"
start_server || { echo "FAILED: demo server did not start"; exit 1; }

odd="$WORK/data \"q\" 'a' \$HOME \\ %d; \`x\` & | * ? # ~ ( ) < > é"
"$KEVROLA" --console --server "127.0.0.1:$PORT" --autostart on --interval 1 --data-dir "$odd" \
    > "$WORK/out" 2> "$WORK/err"
code=$?
check "--autostart on ends with exit code 0" test "$code" = 0
check "... and says where the entry went" grep -qF "$entry" "$WORK/out"
check "... which is in \$XDG_CONFIG_HOME/autostart" test -f "$entry"
check "... and passes desktop-file-validate" desktop-file-validate "$entry"
check "... and starts nothing itself" test ! -e "$odd"

# What the desktop does at log-in.
gio launch "$entry" > "$WORK/launched" 2>&1
check "the launched program polls with the entry's options" \
    wait_for 15 grep -q '\] New user:Ann' "$odd/log.txt"
# The launched monitor is not our child: it ends itself once its server is gone.
kill "$SERVER_PID"
wait "$SERVER_PID" 2> /dev/null
SERVER_PID=
check "... and ends when its server is gone" \
    wait_for 15 grep -q 'Сервер не найден.' "$WORK/launched"

"$KEVROLA" --autostart off > "$WORK/out" 2> "$WORK/err"
code=$?
check "--autostart off ends with exit code 0 and removes the entry" \
    test "$code" = 0 -a ! -e "$entry"
"$KEVROLA" --autostart off > /dev/null 2>&1
check "off when already off is no failure" test $? = 0

unset XDG_CONFIG_HOME
"$KEVROLA" --autostart=on > /dev/null 2>&1
check "without XDG_CONFIG_HOME the entry goes under ~/.config" \
    test -f "$HOME/.config/autostart/kevrola.desktop"

"$KEVROLA" --autostart maybe > /dev/null 2> "$WORK/err"
code=$?
check "a bad value gives exit code 2 and a message" test "$code" = 2 -a -s "$WORK/err"

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
