#!/usr/bin/env bash
# Runs the built desktop program as a user would: on a virtual X display with a
# freedesktop tray host, against the demo server serving a file we rewrite, and
# driven with the mouse and keyboard. Everything is read back from the screen:
# windows by name, the pane texts through the clipboard, the icon's colour from
# its pixels, the menu items by their position in the menu.
set -uo pipefail
KEVROLA=$1
SERVER=$2

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need_tools Xvfb trayer xdotool xwininfo xprop import convert xclip

WORK=$(mktemp -d)
XVFB_PID=
TRAYER_PID=
SERVER_PID=
MON_PID=

cleanup() {
    stop "$MON_PID" "$SERVER_PID"
    stop "$TRAYER_PID"
    stop "$XVFB_PID"
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

lines() { local IFS=$'\n'; printf '%s' "$*"; }

# --- the display and the tray host
start_display || { echo "FAILED: Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }

if ! start_trayer; then
    echo "FAILED: the tray host did not start on $DISPLAY"
    running "$TRAYER_PID" || echo "  trayer has ended"
    running "$XVFB_PID" || echo "  Xvfb has ended"
    cat "$WORK/trayer.log" "$WORK/xvfb.log"
    xwininfo -root -children
    exit 1
fi
# The panel shows before the tray selection is surely taken.
sleep 0.5

# Only the tray host's XEmbed tray is there to be found: no StatusNotifier over
# a session bus, no session manager, no input method.
mkdir -m 700 "$WORK/runtime"
export XDG_RUNTIME_DIR=$WORK/runtime
export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/no-bus
export QT_QPA_PLATFORM=xcb
unset SESSION_MANAGER QT_IM_MODULE XMODIFIERS

# --- how a user sees the program
tray_empty() { # the tray host is still there, with no client window docked in its panel
    local panel
    panel=$(tray_panel)
    [ -n "$panel" ] && ! xwininfo -tree -id "$panel" | grep '^ *0x' | grep -q '"'
}

glyph_colour() { # window: "red" or "black" when the glyph is all that pure colour
    import -window "$1" png:- 2> /dev/null | convert png:- -format %c histogram:info:- 2> /dev/null |
        awk '$3 == "#FF0000" { red = $1 + 0 } $3 == "#000000" { black = $1 + 0 }
             END { if (red >= 50 && black == 0) print "red"
                   else if (black >= 50 && red == 0) print "black"
                   else printf "mixed (%d red, %d black pixels)\n", red, black }'
}
last_glyph=
glyph_is() { # pid, colour
    local icon
    last_glyph="no icon"
    icon=$(tray_icon "$1") && last_glyph=$(glyph_colour "$icon") && [ "$last_glyph" = "$2" ]
}
icon_shows() { # seconds, pid, colour
    wait_for "$1" glyph_is "$2" "$3" || { echo "  the glyph is $last_glyph"; return 1; }
}

click_icon() { # pid, button
    local icon size
    icon=$(tray_icon "$1") || return 1
    size=$(xwininfo -id "$icon" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print int(w / 2), int(h / 2) }')
    # shellcheck disable=SC2086
    xdotool mousemove --window "$icon" $size click "$2"
}

menu_pick() { # pid, keys...: opens the icon's menu and picks an item with the keyboard
    local pid=$1
    shift
    click_icon "$pid" 3 && wait_for 5 has_popup "$pid" || return 1
    xdotool key "$@"
    wait_for 5 no_popup "$pid"
}
# The menu opens with no item chosen: Down chooses the first item, Up the last.
HIDE_KEYS=(Down Down Return)
QUIT_KEYS=(Up Return)

last_read=
pane_reads() { # pid, expected text: what a user copies out of the current tab's pane
    local stats
    stats=$(window_named "$1" Statistics)
    [ -n "$stats" ] || return 1
    xdotool mousemove --window "$stats" 128 200 click 1 key ctrl+a ctrl+c
    sleep 0.2
    last_read=$(timeout 5 xclip -o -selection clipboard 2> /dev/null)
    [ "$last_read" = "$2" ]
}
pane_shows() { # seconds, pid, expected text
    wait_for "$1" pane_reads "$2" "$3" || { echo "  the pane reads: $(printf '%q' "$last_read")"; return 1; }
}

switch_tab() { # pid, key
    local stats
    stats=$(window_named "$1" Statistics)
    [ -n "$stats" ] && xdotool mousemove --window "$stats" 128 200 key "$2"
}

show_log() { # file: the program's messages, when a check has failed
    [ "$failures" = 0 ] || { echo "--- $1:"; cat "$1"; }
}

mkdir -p "$WORK/data"
roster "Capture the Flag" "Duel" -- "Ann Lee" Bob > "$WORK/status.dat"
start_server || { echo "FAILED: demo server did not start"; exit 1; }

# --- the icon, the window, news while it is closed, "Выход"
# Long enough that an icon within the bound below can only come from the
# initial poll, one second after start; the first periodic poll is later.
INTERVAL=8
started=$EPOCHREALTIME
"$KEVROLA" --server "127.0.0.1:$PORT" --interval $INTERVAL --data-dir "$WORK/data" \
    > "$WORK/out" 2> "$WORK/err" &
MON_PID=$!
if wait_for 10 has_icon "$MON_PID"; then
    delay=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
    echo "the icon appeared ${delay} s after start"
    check "the icon appears about a second after start, with the initial poll" \
        awk -v d="$delay" -v i=$INTERVAL 'BEGIN { exit !(d >= 0.9 && d < i - 1) }'
else
    check "the icon appears in the tray" false
fi
check "the icon shows the black glyph" icon_shows 0 "$MON_PID" black
check "the statistics window is not shown at start" hides "$MON_PID" Statistics

click_icon "$MON_PID" 1
check "a left click shows the Statistics window" wait_for 5 shows "$MON_PID" Statistics
check "its Users tab lists the served users" \
    pane_shows 5 "$MON_PID" "$(lines "Ann Lee" Bob)"
switch_tab "$MON_PID" ctrl+Tab
check "its Games tab lists the served games" \
    pane_shows 5 "$MON_PID" "$(lines "Capture the Flag" Duel)"
switch_tab "$MON_PID" ctrl+shift+Tab

menu_pick "$MON_PID" "${HIDE_KEYS[@]}"
check "the menu's second item hides the window" wait_for 5 hides "$MON_PID" Statistics
sleep $((INTERVAL + 1))
check "a poll without changes leaves the icon black" icon_shows 0 "$MON_PID" black

roster "Duel" -- Bob Cid > "$WORK/status.dat"
check "a change while the window is closed turns the icon red" \
    icon_shows $((INTERVAL + 3)) "$MON_PID" red

click_icon "$MON_PID" 1
check "a left click on the red icon shows the window again" \
    wait_for 5 shows "$MON_PID" Statistics
check "... and turns the icon black" icon_shows 3 "$MON_PID" black
check "the window shows who is there now" pane_shows 5 "$MON_PID" "$(lines Bob Cid)"
roster "Duel" -- Cid > "$WORK/status.dat"
check "a poll while the window is open refreshes it" \
    pane_shows $((INTERVAL + 3)) "$MON_PID" Cid
check "... and leaves the icon black" icon_shows 0 "$MON_PID" black

menu_pick "$MON_PID" "${QUIT_KEYS[@]}"
check "the menu's last item ends the program with exit code 1" exits_with "$MON_PID" 1 20
check "... and the icon is gone from the tray" tray_empty
show_log "$WORK/err"

# --- a watched user's arrival: a message that Qt draws at the icon
balloon_of() { # pid: prints the message window Qt shows beside the process's tray icon
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2> /dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2> /dev/null | grep -q TOOLTIP || continue
        # Taller than the one line of a tooltip: a title and the message below it.
        [ "$(xwininfo -id "$w" | awk '/^ *Height:/ { print $2 }')" -ge 40 ] || continue
        echo "$w"
        return 0
    done
    return 1
}
has_balloon() { balloon_of "$1" > /dev/null; }
no_balloon() { ! has_balloon "$1"; }
geometry() { # window: "x y width height" on the screen
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }'
}
at_icon() { # pid: the message stands just below the icon, its point under it
    local bx by bw bh ix iy iw ih
    read -r bx by bw bh <<< "$(geometry "$(balloon_of "$1")")"
    read -r ix iy iw ih <<< "$(geometry "$(tray_icon "$1")")"
    [ $((ix + iw / 2)) -ge "$bx" ] && [ $((ix + iw / 2)) -le $((bx + bw)) ] &&
        [ "$by" -le $((iy + ih + 8)) ] && [ "$by" -ge "$iy" ]
}
logged() { grep -q "$1" "$WORK/watching/log.txt" 2> /dev/null; }

mkdir "$WORK/watching"
printf 'Dana\n' > "$WORK/watching/watch.txt"
roster "Duel" -- Bob > "$WORK/status.dat"
"$KEVROLA" --server "127.0.0.1:$PORT" --interval 2 --data-dir "$WORK/watching" \
    > "$WORK/out3" 2> "$WORK/err3" &
MON_PID=$!
check "with a watch list: the icon appears" wait_for 10 has_icon "$MON_PID"
# Away from the icon, so that no tooltip shows.
xdotool mousemove 100 400
roster "Duel" -- Bob Eve > "$WORK/status.dat"
wait_for 10 logged '] New user:Eve'
# One more poll: a message for the one before would be on screen by then.
roster "Duel" -- Bob Eve Fay > "$WORK/status.dat"
wait_for 10 logged '] New user:Fay'
check "... a user who is not watched comes without a message" no_balloon "$MON_PID"
roster "Duel" -- Bob Eve Fay Dana > "$WORK/status.dat"
check "a watched user's arrival shows a message of its own window" \
    wait_for 10 has_balloon "$MON_PID"
check "... at the program's tray icon" at_icon "$MON_PID"
check "... while the window stays closed" hides "$MON_PID" Statistics
balloon=$(balloon_of "$MON_PID")
[ -n "$balloon" ] && xdotool mousemove --window "$balloon" 20 20 click 1
check "... and a click puts the message away" wait_for 5 no_balloon "$MON_PID"
menu_pick "$MON_PID" "${QUIT_KEYS[@]}"
check "... the program ends as before" exits_with "$MON_PID" 1 20
show_log "$WORK/err3"

# --- no server at start-up
stop "$SERVER_PID"
SERVER_PID=
mkdir "$WORK/fresh"
started=$SECONDS
"$KEVROLA" --server "127.0.0.1:$PORT" --interval 1 --data-dir "$WORK/fresh" \
    > "$WORK/out2" 2> "$WORK/err2" &
MON_PID=$!
icon_seen=no
watch_box() { # the box is up; an icon meanwhile is noted
    has_icon "$MON_PID" && icon_seen=yes
    shows "$MON_PID" "Kevrola "
}
check "no server at start-up: a message box captioned \"Kevrola \" appears" \
    wait_for 15 watch_box
box=$(window_named "$MON_PID" "Kevrola ")
if [ -n "$box" ]; then
    # The box comes with the failed check at start; an initial poll would
    # have shown the icon a second later.
    shown=$SECONDS
    until [ $((SECONDS - shown)) -ge 3 ]; do has_icon "$MON_PID" && icon_seen=yes; sleep 0.1; done
    xdotool mousemove --window "$box" 5 5 key Return
fi
while running "$MON_PID"; do
    has_icon "$MON_PID" && icon_seen=yes
    [ $((SECONDS - started)) -ge 40 ] && break
    sleep 0.1
done
check "... OK ends the program with exit code 1" exits_with "$MON_PID" 1 5
check "... and no tray icon ever appeared" test "$icon_seen" = no
show_log "$WORK/err2"

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
