#!/usr/bin/env bash
# A second launch of the desktop program on a data folder that a running
# monitor holds, as a user does it with a second click on the launcher: on a
# virtual X display with a window manager and an X11 tray, against the demo
# server. The second launch opens the running one's Statistics window and ends
# with exit code 0; where a console monitor holds the folder, it says so in a
# box and ends with exit code 3.
set -uo pipefail
KEVROLA=$1
SERVER=$2

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox trayer xdotool xwininfo xprop xclip

WORK=$(mktemp -d)
XVFB_PID=
WM_PID=
TRAYER_PID=
SERVER_PID=
MON_PID=
HOLDER_PID=

cleanup() {
    stop "$MON_PID" "$HOLDER_PID" "$SERVER_PID"
    stop "$TRAYER_PID" "$WM_PID"
    stop "$XVFB_PID"
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_session
# The X11 tray, not a StatusNotifier host over some session bus, gets the icon.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/no-bus
start_wm
start_trayer || give_up "the tray did not start" "$WORK/trayer.log"

roster "Duel" -- "Ann Lee" Bob > "$WORK/status.dat"
start_server || give_up "the demo server did not start" "$WORK/server.out"

launch() { # data folder, name: the desktop program in the background; sets MON_PID
    "$KEVROLA" --server "127.0.0.1:$PORT" --interval 5 --data-dir "$1" \
        > "$WORK/$2.out" 2> "$WORK/$2.err" &
    MON_PID=$!
}

# --- a desktop monitor holds the folder
mkdir "$WORK/data"
launch "$WORK/data" first
FIRST=$MON_PID
MON_PID=
check "the first launch shows its icon in the tray" wait_for 15 docked "$FIRST"
check "... and no window" hides "$FIRST" Statistics

launch "$WORK/data" second
check "a second launch on the folder ends with exit code 0" exits_with "$MON_PID" 0 15
check "... and the first one's Statistics window opens" wait_for 5 shows "$FIRST" Statistics

close_window "$FIRST" Statistics
check "closed, the window hides again" wait_for 5 hides "$FIRST" Statistics
launch "$WORK/data" third
check "a third launch ends with exit code 0 too" exits_with "$MON_PID" 0 15
check "... and opens the window again" wait_for 5 shows "$FIRST" Statistics
check "the first launch runs on" running "$FIRST"
[ "$failures" = 0 ] || { echo "--- the program's messages:"; cat "$WORK"/*.err; }

# --- a console monitor holds the folder
mkdir "$WORK/console"
"$KEVROLA" --console --server "127.0.0.1:$PORT" --interval 5 --data-dir "$WORK/console" \
    > "$WORK/holder.out" 2> "$WORK/holder.err" &
HOLDER_PID=$!
wait_for 10 grep -q 'New user:Bob$' "$WORK/holder.out" || give_up "the console monitor did not poll" "$WORK/holder.err"

launch "$WORK/console" fourth
check "a desktop launch on a console monitor's folder shows a box" \
    wait_for 15 shows "$MON_PID" "$BOX"
check "... which says a console monitor has the folder" \
    eval 'wait_for 5 read_box "$MON_PID" && says "in use by a console monitor"'
check "... names its process" says "process $HOLDER_PID "
check "... and the folder" says "$WORK/console"
dismiss_box "$MON_PID"
check "... and OK ends the launch with exit code 3" exits_with "$MON_PID" 3 10
check "the console monitor runs on" running "$HOLDER_PID"
[ "$failures" = 0 ] || { echo "--- the program's messages:"; cat "$WORK"/*.err; }

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
