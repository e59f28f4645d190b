#!/usr/bin/env bash
# Two profiles' tray icons side by side in an X11 tray, as a user has them: each docks with the
# look its own kevrola.ini gives it, each window is captioned with its profile, a second launch
# of a profile opens that profile's window, and the tray menu's "Servers" opens the other
# running profile's window and starts a profile that is not running. With a folder as its third
# argument it keeps a picture of the two icons and one's "Servers" menu there (profiles.png).
# Skipped (77) without Xvfb, openbox, trayer, xdotool, x11-utils or imagemagick.
set -uo pipefail
KEVROLA=$1
SERVER=$2
SHOTS=${3:-}

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox trayer xdotool xwininfo xprop import convert pgrep

WORK=$(mktemp -d)
XVFB_PID=
WM_PID=
TRAYER_PID=
SERVER_PID=
EU_SERVER=
US_SERVER=
EU_PID=
US_PID=
ASIA_PID=
MON_PID=
cleanup() {
    stop "$EU_PID" "$US_PID" "$ASIA_PID" "$MON_PID" "$EU_SERVER" "$US_SERVER"
    stop "$TRAYER_PID" "$WM_PID"
    stop "$XVFB_PID"
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export LC_ALL=C.UTF-8
export HOME=$WORK/home XDG_DATA_HOME=$WORK/data XDG_CONFIG_HOME=$WORK/config
mkdir -m 700 "$HOME"
start_session
# The X11 tray, not a StatusNotifier host over some session bus, gets the icons.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/no-bus
start_wm
start_trayer --width 150 --height 40 || give_up "the tray did not start" "$WORK/trayer.log"
sleep 0.5

roster "Europe Cup" -- Ann Bob Cid Dan Eve Fay Gus > "$WORK/eu.dat"
roster "US Open" -- Hal Ida > "$WORK/us.dat"
launch_server --port 0 --file "$WORK/eu.dat" || give_up "the first demo server did not start" "$WORK/server.out"
EU_SERVER=$SERVER_PID EU_PORT=$PORT
launch_server --port 0 --file "$WORK/us.dat" || give_up "the second demo server did not start" "$WORK/server.out"
US_SERVER=$SERVER_PID US_PORT=$PORT

# Each profile set up once, its look among its settings; asia is set up and left stopped.
set_up() { # name, options...
    local name=$1
    shift
    "$KEVROLA" --console --profile "$name" --interval 600 "$@" --save-settings \
        > "$WORK/setup.out" 2> "$WORK/setup.err" &
    MON_PID=$!
    wait_for 15 grep -q 'New user' "$WORK/setup.out" || give_up "setting up $name did not poll" "$WORK/setup.err"
    stop "$MON_PID"
    MON_PID=
}
set_up eu --server "127.0.0.1:$EU_PORT" --icon-count users
set_up us --server "127.0.0.1:$US_PORT" --icon-style dark
set_up asia --server "127.0.0.1:$EU_PORT"

desktop() { # name: the desktop program for that profile, its settings alone; sets MON_PID
    "$KEVROLA" --profile "$1" > "$WORK/$1.out" 2> "$WORK/$1.err" &
    MON_PID=$!
}
desktop eu
EU_PID=$MON_PID
desktop us
US_PID=$MON_PID
MON_PID=
check "both profiles' icons dock in the tray" \
    eval 'wait_for 15 docked "$EU_PID" && wait_for 15 docked "$US_PID"'

last_pixels=
pixels_of() { # pid, colour[:count]...: the icon shows at least that many pixels (20) of each
    local icon histogram colour least
    last_pixels="no icon"
    icon=$(tray_icon "$1") || return 1
    histogram=$(import -window "$icon" png:- 2> /dev/null | convert png:- -format %c histogram:info:- 2> /dev/null)
    last_pixels=$(echo "$histogram" | sort -rn | head -n 4 | awk '{ printf "%s %s; ", $1, $3 }')
    shift
    for colour; do
        least=20
        [[ $colour == *:* ]] && least=${colour#*:}
        echo "$histogram" | awk -v c="${colour%%:*}" -v n="$least" '$3 == c && $1 + 0 >= n { found = 1 }
                                                                   END { exit !found }' || return 1
    done
}
looks() { # pid, colour...
    wait_for 10 pixels_of "$@" || { echo "  the icon's main colours: $last_pixels"; return 1; }
}
# eu's count, 7, is white digits on a black badge; us's glyph is the dark grey.
check "eu's icon has the count its kevrola.ini asks for" looks "$EU_PID" '#000000' '#FFFFFF:5'
check "us's icon has the dark style its kevrola.ini asks for, and no count" \
    eval 'looks "$US_PID" "#2E3436" && ! pixels_of "$US_PID" "#FFFFFF:1"'

click_icon() { # pid, button, [corner]: in the icon's middle, or its lower left corner
    local icon at
    icon=$(tray_icon "$1") || return 1
    at=$(xwininfo -id "$icon" | awk -v corner="${3:-}" '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 }
        END { if (corner) print 0, h - 1; else print int(w / 2), int(h / 2) }')
    # shellcheck disable=SC2086
    xdotool mousemove --window "$icon" $at click "$2"
}

click_icon "$EU_PID" 1
check "a left click on eu's icon opens the window captioned \"Statistics — eu\"" \
    wait_for 5 shows "$EU_PID" "Statistics — eu"
close_window "$EU_PID" "Statistics — eu"
check "... which hides when closed" wait_for 5 hides "$EU_PID" "Statistics — eu"

"$KEVROLA" --profile eu > "$WORK/second.out" 2> "$WORK/second.err" &
MON_PID=$!
check "a second launch of eu ends with exit code 0" exits_with "$MON_PID" 0 15
check "... and eu's window opens" wait_for 5 shows "$EU_PID" "Statistics — eu"
close_window "$EU_PID" "Statistics — eu"
wait_for 5 hides "$EU_PID" "Statistics — eu"

# The menu opens with no item chosen: Down five times chooses "Servers" after "Открыть",
# "Скрыть", "Activity" and the mute item, Right opens it on its first entry, asia; then eu,
# then us.
servers_menu() { # pid, [corner]: opens that icon's menu and its "Servers"
    click_icon "$1" 3 "${2:-}" && wait_for 5 has_popup "$1" || return 1
    xdotool key Down Down Down Down Down Right
    sleep 0.5
}
# Opened from the icon's corner, the menu leaves both icons in sight for the picture.
servers_menu "$EU_PID" corner
xdotool key Down Down
sleep 0.3
if [ -n "$SHOTS" ]; then
    mkdir -p "$SHOTS"
    # The tray's corner of the screen: the icons and the menu below them.
    import -window root -crop 400x200+624+0 +repage "$SHOTS/profiles.png" 2> /dev/null
fi
xdotool key Return
check "Servers > us in eu's menu opens us's window" wait_for 10 shows "$US_PID" "Statistics — us"
check "... and not eu's" hides "$EU_PID" "Statistics — eu"
close_window "$US_PID" "Statistics — us"
wait_for 5 hides "$US_PID" "Statistics — us"

started_asia() { # the program that eu started for asia, found by its command line and its home
    local pid
    for pid in $(pgrep -f -- "kevrola --profile asia\$"); do
        tr '\0' '\n' < "/proc/$pid/environ" 2> /dev/null | grep -qxF "XDG_DATA_HOME=$XDG_DATA_HOME" &&
            { ASIA_PID=$pid; return 0; }
    done
    return 1
}
servers_menu "$EU_PID"
xdotool key Return
check "Servers > asia, which is not running, starts the program for asia" wait_for 10 started_asia
check "... whose icon docks too" wait_for 15 docked "$ASIA_PID"
check "... with asia's own history" wait_for 10 grep -qs 'New user:Ann' "$XDG_DATA_HOME/kevrola/kevrola/profiles/asia/log.txt"
check "eu and us run on" eval 'running "$EU_PID" && running "$US_PID"'

[ "$failures" = 0 ] || { echo "--- the program's messages:"; cat "$WORK"/*.err; }
echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
