#!/usr/bin/env bash
# The tray icon's styles as a user's desktop sees them: on a virtual X display
# with a freedesktop tray host, the program with --icon-style auto on a light
# desktop and on a dark one (a KDE colour scheme in kdeglobals, which Qt reads
# into its palette), and a count drawn on the icon. The colours are read from
# the docked icon's pixels.
set -uo pipefail
KEVROLA=$1
SERVER=$2

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need_tools Xvfb trayer xdotool xwininfo xprop import convert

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

start_session
# Only the XEmbed tray: no StatusNotifier over a session bus.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/no-bus
export XDG_CONFIG_HOME=$WORK/config
mkdir -p "$XDG_CONFIG_HOME"

start_tray() { # tint
    start_trayer --transparent true --alpha 0 --tint "$1" ||
        give_up "the tray host did not start on $DISPLAY" "$WORK/trayer.log"
    # The panel shows before the tray selection is surely taken.
    sleep 0.5
}

last_pixels=
pixels_of() { # colour[:count]...: the icon shows at least that many pixels (20) of each (#RRGGBB)
    local icon histogram colour least
    last_pixels="no icon"
    icon=$(tray_icon "$MON_PID") || return 1
    histogram=$(import -window "$icon" png:- 2> /dev/null |
        convert png:- -format %c histogram:info:- 2> /dev/null)
    last_pixels=$(xwininfo -id "$icon" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { printf "%dx%d: ", w, h }')$(echo "$histogram" | sort -rn | head -n 5 | awk '{ printf "%s %s; ", $1, $3 }')
    for colour; do
        least=20
        [[ $colour == *:* ]] && least=${colour#*:}
        echo "$histogram" | awk -v c="${colour%%:*}" -v n="$least" '$3 == c && $1 + 0 >= n { found = 1 }
                                                                   END { exit !found }' || return 1
    done
}
icon_shows() { # seconds, colour...
    local seconds=$1
    shift
    wait_for "$seconds" pixels_of "$@" || { echo "  the icon's main colours: $last_pixels"; return 1; }
}

run() { # arguments...
    "$KEVROLA" --server "127.0.0.1:$PORT" --interval 600 --data-dir "$WORK/data" "$@" \
        > "$WORK/out" 2> "$WORK/err" &
    MON_PID=$!
}
end_run() {
    stop "$MON_PID"
    MON_PID=
    stop "$TRAYER_PID"
    TRAYER_PID=
}

mkdir -p "$WORK/data"
roster "Duel" -- Ann Bob > "$WORK/status.dat"
start_server || { echo "FAILED: demo server did not start"; exit 1; }

DARK_GLYPH='#2E3436'
LIGHT_GLYPH='#EEEEEC'

# --- a light desktop: no colour scheme of its own, Qt's light palette
start_tray 0xdcdcdc
run --icon-style auto
check "auto on a light desktop draws the glyph dark" icon_shows 10 "$DARK_GLYPH"
end_run

# --- a dark desktop: a KDE session with a dark colour scheme
cat > "$XDG_CONFIG_HOME/kdeglobals" << 'INI'
[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
[Colors:Window]
BackgroundNormal=35,38,41
ForegroundNormal=239,240,241
[Colors:View]
BackgroundNormal=27,30,32
ForegroundNormal=239,240,241
[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252
INI
start_tray 0x31363b
XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true run --icon-style auto
check "auto on a dark desktop draws the glyph light" icon_shows 10 "$LIGHT_GLYPH"
end_run

# --- a style given stands whatever the desktop says; the count in its badge
start_tray 0x31363b
XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true \
    run --icon-style dark --icon-count users
# A "2" is eight font pixels, each one screen pixel at the tray's 16 to 24.
check "dark stays dark on a dark desktop, with the count's white digits" \
    icon_shows 10 "$DARK_GLYPH" '#FFFFFF:8'
end_run

[ "$failures" = 0 ] || { echo "--- the program's messages:"; cat "$WORK/err"; }
echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
