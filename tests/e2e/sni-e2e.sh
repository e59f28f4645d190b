#!/usr/bin/env bash
# Runs the built desktop program as on a desktop whose panel shows
# StatusNotifier items (KDE Plasma, GNOME with the AppIndicator extension, most
# Wayland panels): a virtual X display, a session bus of its own, the watcher,
# a panel that hosts the items, and the notification daemon dunst. The item is
# read and driven over D-Bus as a panel does it: its properties, its Activate
# and ContextMenu calls, and its menu as exported over dbusmenu.
#
# With KEVROLA_E2E_SCREENSHOT set to a file, the screen is saved there while the
# panel shows the icon and the Statistics window is open.
set -uo pipefail
KEVROLA=$1
SERVER=$2

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need_tools Xvfb dbus-run-session gdbus status-notifier-watcher gtk-sni-tray-standalone dunst \
    dunstctl xdotool xwininfo xprop import convert

in_private_bus "$@"
# For a sanitizer build: what Qt's D-Bus tray never frees (see the file),
# told by name, which takes whole stacks rather than frame pointers.
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/qt-dbus-tray.supp"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
export LSAN_OPTIONS ASAN_OPTIONS

WORK=$(mktemp -d)
XVFB_PID=
WATCHER_PID=
HOST_PID=
DUNST_PID=
SERVER_PID=
MON_PID=

cleanup() {
    stop "$MON_PID" "$SERVER_PID"
    stop "$DUNST_PID" "$HOST_PID" "$WATCHER_PID"
    stop "$XVFB_PID"
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_session
# GTK would start the accessibility bus for the panel; nothing here needs it.
export NO_AT_BRIDGE=1

# --- the desktop: watcher, panel, notification daemon
status-notifier-watcher > "$WORK/watcher.log" 2>&1 &
WATCHER_PID=$!
wait_for 15 on_bus org.kde.StatusNotifierWatcher ||
    give_up "the StatusNotifier watcher did not start" "$WORK/watcher.log"
# A light panel, so that the black and the red glyph both show on it.
gtk-sni-tray-standalone --top --beginning --size 32 --color '#d8d8d8' > "$WORK/host.log" 2>&1 &
HOST_PID=$!
wait_for 15 host_registered || give_up "the panel did not register as a host" "$WORK/host.log"
dunst > "$WORK/dunst.log" 2>&1 &
DUNST_PID=$!
wait_for 15 on_bus org.freedesktop.Notifications || give_up "dunst did not start" "$WORK/dunst.log"

panel() { xdotool search --onlyvisible --pid "$HOST_PID" 2> /dev/null | head -n 1; }
panel_colour() { # "red" or "black" when the panel shows the glyph in that pure colour
    import -window "$(panel)" png:- 2> /dev/null | convert png:- -format %c histogram:info:- |
        awk '$3 == "#FF0000" { red = $1 + 0 } $3 == "#000000" { black = $1 + 0 }
             END { if (red >= 50 && black == 0) print "red"
                   else if (black >= 50 && red == 0) print "black"
                   else printf "mixed (%d red, %d black pixels)\n", red, black }'
}

# --- the program
last=
item=
registered() { item=$(sni_item_of "$MON_PID"); }
tip_is() { last=$(sni_tooltip "$item"); [ "$last" = "$1" ]; }
colour_is() { last=$(sni_colour "$item"); [ "$last" = "$1" ]; }
panel_is() { last=$(panel_colour); [ "$last" = "$1" ]; }
becomes() { # seconds, reader, value: the reader's last word is printed when it never came
    wait_for "$1" "$2" "$3" || { echo "  it is: $last"; return 1; }
}

mkdir -p "$WORK/data"
printf 'Cid\n<b>Eve</b>\n' > "$WORK/data/watch.txt"
roster "Capture the Flag" "Duel" -- "Ann Lee" Bob > "$WORK/status.dat"
start_server || give_up "the demo server did not start" "$WORK/server.out"
INTERVAL=6
"$KEVROLA" --server "127.0.0.1:$PORT" --interval $INTERVAL --data-dir "$WORK/data" \
    > "$WORK/out" 2> "$WORK/err" &
MON_PID=$!

check "the item registers with the watcher" wait_for 10 registered
check "its tooltip reads the counts" becomes 5 tip_is "Users:2 Games:2"
check "its picture is the black glyph" becomes 5 colour_is black
check "... offered at 32x32 and 64x64" \
    test "$(sni_pixmap_sizes "$item" | grep -cxE '32x32|64x64')" = 2
check "the panel shows it" becomes 5 panel_is black
check "the Statistics window is not shown at start" hides "$MON_PID" Statistics

sni_call "$item" Activate 0 0
check "Activate opens the Statistics window" wait_for 5 shows "$MON_PID" Statistics
dbusmenu_click "$item" "Скрыть"
check "the exported menu's \"Скрыть\" hides it" wait_for 5 hides "$MON_PID" Statistics

roster "Duel" -- Bob Cid > "$WORK/status.dat"
check "a change while the window is hidden turns the picture red" \
    becomes $((INTERVAL + 4)) colour_is red
check "... on the panel too" becomes 5 panel_is red
check "a watched user's arrival: the tray message reaches dunst" \
    wait_for 10 dunst_notified "Cid came online"
check "... titled with the program's title" bash -c "dunstctl history | grep -qF '\"Kevrola \"'"
# The service renders markup in a message: a name is escaped for it, so that it
# shows as the server spells it instead of in bold (or as a hidden link).
roster "Duel" -- Bob Cid "<b>Eve</b>" > "$WORK/status.dat"
check "a name with markup reaches dunst escaped" \
    wait_for $((INTERVAL + 10)) dunst_notified "&lt;b&gt;Eve&lt;/b&gt; came online"
# While its message is up (10 s), Qt's item asks for attention and gives the
# message's title as its tooltip; then the counts again.
check "... and the tooltip gives the new counts" becomes 15 tip_is "Users:3 Games:1"

sni_call "$item" Activate 0 0
check "Activate opens the window again" wait_for 5 shows "$MON_PID" Statistics
check "... and the picture is black again" becomes 5 colour_is black
if [ -n "${KEVROLA_E2E_SCREENSHOT:-}" ]; then
    wait_for 5 panel_is black
    import -window root "$KEVROLA_E2E_SCREENSHOT"
fi

# A panel that asks the item for its menu instead of showing the exported one.
xdotool mousemove 300 200
sni_call "$item" ContextMenu 300 200
check "ContextMenu opens the program's menu" wait_for 5 has_popup "$MON_PID"
xdotool key Escape
wait_for 5 no_popup "$MON_PID"

# Muted from the exported menu: the news shows, the message does not come.
menu_has() { # "busname path", label start: an entry of the exported menu begins so
    local menu
    menu=$(sni_get "$1" Menu | grep -o "'[^']*'" | tr -d "'")
    gdbus call --session --dest "${1%% *}" --object-path "$menu" \
        --method com.canonical.dbusmenu.GetLayout 0 'int32 -1' '@as []' 2> /dev/null |
        grep -qF "'label': <'$2"
}
dbusmenu_click "$item" "Скрыть"
wait_for 5 hides "$MON_PID" Statistics
dbusmenu_click "$item" "Mute for 1 hour"
check "the exported menu's \"Mute for 1 hour\" mutes: it reads \"Unmute (until ...)\"" \
    wait_for 5 menu_has "$item" "Unmute (until "
roster "Duel" -- Bob > "$WORK/status.dat"
check "muted, a change still turns the picture red" becomes $((INTERVAL + 4)) colour_is red
# A watched user's leave is told a poll late (--settle 1): wait out that poll too.
sleep $((INTERVAL + 2))
check "... and no message reaches dunst" eval '! dunst_notified "Cid went offline"'
dbusmenu_click "$item" "Unmute \\(until [^']*\\)"
check "\"Unmute\" lifts it" wait_for 5 menu_has "$item" "Mute for 1 hour"
roster "Duel" -- Bob Cid > "$WORK/status.dat"

dbusmenu_click "$item" "Выход"
check "the exported menu's \"Выход\" ends the program with exit code 1" exits_with "$MON_PID" 1 10
check "... and the item is gone from the watcher" wait_for 5 no_sni_items
[ "$failures" = 0 ] || { echo "--- the program's messages:"; cat "$WORK/err"; }

# --- a panel that comes up a moment after the program, as in a session's start
stop "$HOST_PID" "$WATCHER_PID"
HOST_PID=
WATCHER_PID=
wait_for 10 eval '! on_bus org.kde.StatusNotifierWatcher'
mkdir "$WORK/late"
"$KEVROLA" --server "127.0.0.1:$PORT" --interval $INTERVAL --data-dir "$WORK/late" \
    > "$WORK/out2" 2> "$WORK/err2" &
MON_PID=$!
# Past the initial poll, which would have shown the icon.
sleep 1.5
status-notifier-watcher > "$WORK/watcher2.log" 2>&1 &
WATCHER_PID=$!
gtk-sni-tray-standalone --top --beginning --size 32 --color '#d8d8d8' > "$WORK/host2.log" 2>&1 &
HOST_PID=$!
check "a panel that starts after the program still gets the item" wait_for 10 registered
check "... with the counts" becomes 5 tip_is "Users:2 Games:1"
check "... and no word of a missing tray" hides "$MON_PID" "Kevrola "
dbusmenu_click "$item" "Выход"
check "... and its \"Выход\" ends the program with exit code 1" exits_with "$MON_PID" 1 10
[ "$failures" = 0 ] || { echo "--- the program's messages:"; cat "$WORK/err2"; }

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
