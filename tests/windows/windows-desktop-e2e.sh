#!/usr/bin/env bash
# Runs the portable kevrola.exe under Wine as a user would: on a virtual X display with an
# XEmbed tray (trayer), into which Wine docks a Windows program's notification icon and from
# which clicks reach the program as WM_LBUTTONDOWN and WM_RBUTTONDOWN. The status server is the
# Windows demo server, also under Wine. Everything is read back from the screen and the files:
# the icon's colour from its pixels, windows by their names and sizes, the exit codes.
#
# Arguments: the portable folder, kevrola-demo-server.exe, the build's wine-run.sh, and
# optionally a folder to keep the screenshots in (docs/ takes them from there).
set -uo pipefail
PORTABLE=$1
DEMO=$2
WINE_RUN=$3
SHOTS=${4:-}

for tool in Xvfb trayer xdotool xwininfo xprop xclip import convert; do
    command -v "$tool" > /dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done

# Beside the build's portable folder, not under /tmp: Wine shows no sticky bit, so to a Windows
# program every user may rename what /tmp holds, and the data folder's check refuses it.
WORK=$(mktemp -d -p "$(cd "$PORTABLE/.." && pwd)" wine-e2e.XXXXXX)
XVFB_PID=
TRAYER_PID=
SERVER_PID=
MON_PID=
# shellcheck source=wine-lib.sh
source "$(dirname "$0")/wine-lib.sh"

cleanup() {
    stop "$MON_PID" "$SERVER_PID"
    stop "$TRAYER_PID"
    stop "$XVFB_PID"
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Wine starts a program from a folder with non-ASCII letters only under a UTF-8 Unix locale.
export LC_ALL=C.UTF-8
unset LANG LANGUAGE

start_display || give_up "Xvfb did not start" "$WORK/xvfb.log"
tray_panel() { xdotool search --onlyvisible --classname '^panel$' 2> /dev/null | head -n 1; }
tray_up() { test -n "$(tray_panel)"; }
trayer --edge top --align right --widthtype pixel --width 64 --heighttype pixel --height 32 \
    --SetDockType false --SetPartialStrut false > "$WORK/trayer.log" 2>&1 &
TRAYER_PID=$!
wait_for 15 tray_up || give_up "the tray host did not start" "$WORK/trayer.log"
sleep 0.5

# Wine's icon windows belong to its explorer.exe, not to the program: the icon is the window
# of that class docked in the panel, and this script runs one program at a time.
tray_icon() {
    local panel
    panel=$(tray_panel) || return 1
    xwininfo -tree -id "$panel" 2> /dev/null | grep -F '("explorer.exe" "explorer.exe")' |
        awk '{ print $1; exit }' | grep .
}
has_icon() { tray_icon > /dev/null; }
no_icon() { ! has_icon; }

glyph_colour() { # window: "red" or "black" when the glyph is all that pure colour
    import -window "$1" png:- 2> /dev/null | convert png:- -format %c histogram:info:- 2> /dev/null |
        awk '$3 == "#FF0000" { red = $1 + 0 } $3 == "#000000" { black = $1 + 0 }
             END { if (red >= 50 && black == 0) print "red"
                   else if (black >= 50 && red == 0) print "black"
                   else printf "mixed (%d red, %d black pixels)\n", red, black }'
}
last_glyph=
glyph_is() { # colour
    local icon
    last_glyph="no icon"
    icon=$(tray_icon) && last_glyph=$(glyph_colour "$icon") && [ "$last_glyph" = "$1" ]
}
icon_shows() { # seconds, colour
    wait_for "$1" glyph_is "$2" || { echo "  the glyph is $last_glyph"; return 1; }
}
click_icon() { # button
    local icon
    icon=$(tray_icon) || return 1
    xdotool mousemove --window "$icon" 8 8 click "$1"
}

named() { xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | head -n 1; }
shows_window() { test -n "$(named "$1")"; }
hides_window() { test -z "$(named "$1")"; }
# Qt's menu is a window of the program's own that overrides the window manager.
popup() {
    local w
    for w in $(xdotool search --onlyvisible --class '^kevrola\.exe$' 2> /dev/null); do
        xwininfo -id "$w" 2> /dev/null | grep -q 'Override Redirect State: yes' || continue
        [ "$(size_of "$w")" = 1x1 ] && continue
        echo "$w"
        return 0
    done
    return 1
}
has_popup() { popup > /dev/null; }
# A right click that comes while the window is still being shown can be lost: try again, as a
# user would.
open_menu() {
    local try
    for try in 1 2 3; do
        # Mapped is not yet drawn nor taking keys.
        click_icon 3 && wait_for 8 has_popup && sleep 1 && return 0
    done
    return 1
}
no_popup() { ! has_popup; }
size_of() { xwininfo -id "$1" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }'; }
shoot() { # window, name: a screenshot for the documentation, when asked for
    # import with no window would wait for one to be clicked.
    [ -n "$SHOTS" ] && [ -n "$1" ] && mkdir -p "$SHOTS" && import -window "$1" "$SHOTS/$2.png" 2> /dev/null
    return 0
}

# A folder as a user may have it: a drive letter, spaces and non-ASCII letters.
APP="$WORK/Игры и программы/Kevrola portable"
mkdir -p "$APP"
cp -r "$PORTABLE/." "$APP/"
roster "Capture the Flag" "Duel" -- "Ann Lee" Bob > "$WORK/status.dat"
start_server || give_up "the demo server did not start under Wine" "$WORK/server.out"

# --- docking, the first poll, news, the window, the menu, "Выход"
INTERVAL=8
started=$EPOCHREALTIME
"$WINE_RUN" "$APP/kevrola.exe" --server "127.0.0.1:$PORT" --interval $INTERVAL \
    > "$WORK/out" 2> "$WORK/err" &
MON_PID=$!
if wait_for 20 has_icon; then
    delay=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
    echo "the icon docked ${delay} s after start"
    check "the icon docks with the first poll, before the first periodic one" \
        awk -v d="$delay" -v i=$INTERVAL 'BEGIN { exit !(d >= 0.9 && d < i - 1) }'
else
    check "the icon docks in the tray" false
fi
check "the icon is black" icon_shows 3 black
check "log.txt appears beside the exe with the first poll's lines" \
    wait_for 10 grep -q 'New user:Bob' "$APP/log.txt"
check "... every line ended by CR LF" \
    test "$(grep -c $'\r$' "$APP/log.txt")" = "$(wc -l < "$APP/log.txt")"
check "server.dat is beside the exe too" cmp -s "$WORK/status.dat" "$APP/server.dat"
shoot "$(tray_panel)" windows-tray

roster "Duel" -- Bob Cid > "$WORK/status.dat"
check "a poll with changes while the window is closed turns the icon red" \
    icon_shows $((INTERVAL + 5)) red

click_icon 1
check "a left click opens the Statistics window" wait_for 10 shows_window Statistics
stats=$(named Statistics)
check "... whose client area is 257 x 301 at 96 dpi" test "$(size_of "$stats")" = 257x301
check "... and the icon turns black" icon_shows 5 black
shoot "$stats" windows-statistics

check "a right click opens the menu" open_menu
menu=$(popup)
shoot "$menu" windows-menu
# Its items one above the other: at least "Открыть", "Скрыть", the separator and "Выход".
check "... a column of at least three items and a separator" \
    awk -v s="$(size_of "$menu")" 'BEGIN { split(s, a, "x"); exit !(a[2] > 3 * 16 && a[2] > a[1] / 2) }'
# With no item chosen, Down chooses the first ("Открыть"), twice the second ("Скрыть").
xdotool key Escape
wait_for 15 no_popup
open_menu && xdotool key Down Down Return
check "its second item, \"Скрыть\", hides the window" wait_for 10 hides_window Statistics
open_menu && xdotool key Down Return
check "its first item, \"Открыть\", opens it again" wait_for 10 shows_window Statistics
open_menu && xdotool key Up Return
check "its last item, \"Выход\", ends the process with exit code 1" exits_with "$MON_PID" 1 20
check "... and removes the icon" wait_for 5 no_icon
[ "$failures" = 0 ] || { echo "--- stderr:"; cat "$WORK/err"; }

# --- no server: the box, exit code 1, no icon, no log.txt
stop "$SERVER_PID"
SERVER_PID=
FRESH="$WORK/Пусто/Kevrola"
mkdir -p "$FRESH"
cp -r "$PORTABLE/." "$FRESH/"
"$WINE_RUN" "$FRESH/kevrola.exe" --server "127.0.0.1:$PORT" > "$WORK/out2" 2> "$WORK/err2" &
MON_PID=$!
icon_seen=no
box_up() { has_icon && icon_seen=yes; shows_window "Kevrola "; }
check "with no server a box captioned \"Kevrola \" appears" wait_for 30 box_up
box=$(named "Kevrola ")
if [ -n "$box" ]; then
    shoot "$box" windows-no-server
    # A Windows message box copies its caption and text with Ctrl+C, and Wine hands the
    # clipboard on to X.
    xdotool windowactivate --sync "$box" 2> /dev/null
    xdotool key --window "$box" ctrl+c
    sleep 0.5
    box_text=$(timeout 5 xclip -o -selection clipboard 2> /dev/null | tr -d '\r')
    check "... saying \"Сервер не найден.\"" says "Сервер не найден."
    xdotool key --window "$box" Return
fi
check "... after OK the exit code is 1" exits_with "$MON_PID" 1 20
check "... no icon ever docked" test "$icon_seen" = no
check "... and no log.txt was made" test ! -e "$FRESH/log.txt"

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
