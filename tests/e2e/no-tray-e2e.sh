#!/usr/bin/env bash
# Runs the built desktop program where there is no notification area at all: a
# virtual X display with a bare window manager and a session bus of its own, but
# no panel, no X11 tray and no StatusNotifier watcher. The program must say so
# once and show its Statistics window instead, and closing that window ends it.
# A second run then starts an X11 tray late: the icon comes, and the window
# goes back to hiding when closed.
set -uo pipefail
KEVROLA=$1
SERVER=$2

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need_tools Xvfb dbus-run-session gdbus openbox trayer xdotool xwininfo xprop xclip
in_private_bus "$@"

WORK=$(mktemp -d)
XVFB_PID=
WM_PID=
TRAYER_PID=
SERVER_PID=
MON_PID=

cleanup() {
    stop "$MON_PID" "$SERVER_PID"
    stop "$TRAYER_PID" "$WM_PID"
    stop "$XVFB_PID"
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_session
start_wm

boxes_seen=0
count_boxes() { # pid, seconds: counts showings of the box meanwhile
    local until=$((SECONDS + $2)) up=no
    while [ $SECONDS -lt $until ]; do
        if shows "$1" "$BOX"; then
            [ $up = no ] && boxes_seen=$((boxes_seen + 1))
            up=yes
        else
            up=no
        fi
        sleep 0.1
    done
}

roster "Duel" -- "Ann Lee" Bob > "$WORK/status.dat"
start_server || give_up "the demo server did not start" "$WORK/server.out"

# --- no tray at all
mkdir "$WORK/data"
started=$EPOCHREALTIME
"$KEVROLA" --server "127.0.0.1:$PORT" --interval 5 --data-dir "$WORK/data" \
    > "$WORK/out" 2> "$WORK/err" &
MON_PID=$!
if wait_for 15 shows "$MON_PID" "$BOX"; then
    delay=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
    echo "the box appeared ${delay} s after start"
    check "a box says there is no tray, after a grace period for one to start" \
        awk -v d="$delay" 'BEGIN { exit !(d >= 2.5) }'
else
    check "a box says there is no tray" false
fi
check "the Statistics window waits for the box" hides "$MON_PID" Statistics
check "... which tells where the data folder is" \
    eval 'wait_for 5 read_box "$MON_PID" && says "$WORK/data"'
check "... and that closing the window ends the program" \
    says "Closing the window ends the program"
dismiss_box "$MON_PID"
check "then the Statistics window shows" wait_for 5 shows "$MON_PID" Statistics
count_boxes "$MON_PID" 4
check "the box came once" test "$boxes_seen" = 0
close_window "$MON_PID" Statistics
check "closing the window ends the program with exit code 1" exits_with "$MON_PID" 1 10
[ "$failures" = 0 ] || { echo "--- the program's messages:"; cat "$WORK/err"; }

# --- a tray that comes late
mkdir "$WORK/late"
"$KEVROLA" --server "127.0.0.1:$PORT" --interval 5 --data-dir "$WORK/late" \
    > "$WORK/out2" 2> "$WORK/err2" &
MON_PID=$!
wait_for 15 shows "$MON_PID" "$BOX" && dismiss_box "$MON_PID"
check "without a tray the window shows again" wait_for 5 shows "$MON_PID" Statistics
start_trayer || echo "  the tray host did not start"
check "a tray that starts later gets the icon" wait_for 15 docked "$MON_PID"
close_window "$MON_PID" Statistics
check "... and closing the window hides it again" wait_for 5 hides "$MON_PID" Statistics
check "... while the program goes on" running "$MON_PID"
kill -TERM "$MON_PID"
check "the session's end then ends it with exit code 0" exits_with "$MON_PID" 0 10
[ "$failures" = 0 ] || { echo "--- the program's messages:"; cat "$WORK/err2"; }

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
