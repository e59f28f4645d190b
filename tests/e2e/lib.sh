# Helpers shared by the end-to-end scripts; sourced, not run.
failures=0
passes=0

check() { # description, command...
    local what=$1
    shift
    if "$@"; then
        passes=$((passes + 1))
        echo "ok: $what"
    else
        failures=$((failures + 1))
        echo "FAILED: $what"
    fi
}

need_tools() { # commands...: the test is skipped (77) without any of them
    local tool
    for tool; do
        command -v "$tool" > /dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
    done
}

wait_for() { # seconds, command...
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}

roster() { # games..., then -- users...: a status file on stdout
    printf 'Kevrola status\r\n[GAMES]\r\n'
    while [ "$1" != -- ]; do printf '1,2,%s\r\n' "$1"; shift; done
    shift
    printf '[USERS]\r\n'
    for u in "$@"; do printf '7,100,%s\r\n' "$u"; done
}

# The demo server's first line may be read while it is still being written:
# only a whole one, ended by its line break, has the whole port number.
server_listening() {
    grep -q 'listening on' "$WORK/server.out" && [ -z "$(tail -c 1 "$WORK/server.out")" ]
}

server_settled() { server_listening || ! kill -0 "$SERVER_PID" 2> /dev/null; }

# The demo server on a free port (or on the one given: the same server back),
# serving $WORK/status.dat as it is at each request; sets SERVER_PID and PORT.
start_server() { # [port]
    launch_server --port "${1:-0}" --file "$WORK/status.dat"
}

# The demo server with the arguments given, once it listens; sets SERVER_PID and PORT.
launch_server() { # arguments...
    "$SERVER" "$@" > "$WORK/server.out" &
    SERVER_PID=$!
    # A port that is taken ends the server at once; whatever else keeps it
    # from listening, it is not left behind.
    wait_for 10 server_settled && server_listening || {
        kill "$SERVER_PID" 2> /dev/null
        wait "$SERVER_PID" 2> /dev/null
        SERVER_PID=
        return 1
    }
    PORT=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9][0-9]*\).*/\1/p' "$WORK/server.out")
    [ -n "$PORT" ]
}

# --- processes, the display, the windows of a process
running() { kill -0 "$1" 2> /dev/null; }
stopped() { ! running "$1"; }

stop() { # pid...: TERM, then KILL whatever is still there after a grace period
    local p
    for p; do [ -n "$p" ] && kill "$p" 2> /dev/null; done
    for p; do
        [ -n "$p" ] || continue
        wait_for 10 stopped "$p" || kill -KILL "$p" 2> /dev/null
        wait "$p" 2> /dev/null
    done
}

# An Xvfb of its own on a random display number (a just-ended server's number
# may not take clients for a while); sets DISPLAY and XVFB_PID.
xvfb_settled() { grep -q '^[0-9]' "$WORK/display" || stopped "$XVFB_PID"; }
start_display() {
    local n _
    for _ in 1 2 3 4 5; do
        n=$((100 + RANDOM % 900))
        : > "$WORK/display"
        Xvfb ":$n" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
            3> "$WORK/display" 2> "$WORK/xvfb.log" &
        XVFB_PID=$!
        if wait_for 15 xvfb_settled && running "$XVFB_PID"; then
            DISPLAY=:$n
            export DISPLAY
            return 0
        fi
        stop "$XVFB_PID"
        XVFB_PID=
    done
    return 1
}

give_up() { # what, logs...: the run cannot go on
    echo "FAILED: $1"
    shift
    cat "$@"
    exit 1
}

# The display and a session of the script's own on it: a private runtime
# folder, the X11 platform, no session manager, no input method.
start_session() {
    start_display || give_up "Xvfb did not start" "$WORK/xvfb.log"
    mkdir -m 700 "$WORK/runtime"
    export XDG_RUNTIME_DIR=$WORK/runtime
    export QT_QPA_PLATFORM=xcb
    unset SESSION_MANAGER QT_IM_MODULE XMODIFIERS
}

# The X11 tray host trayer in the top right corner, its panel up; sets TRAYER_PID.
tray_panel() { xdotool search --onlyvisible --classname '^panel$' 2> /dev/null | head -n 1; }
tray_up() { test -n "$(tray_panel)"; }
start_trayer() { # [more trayer arguments...]
    trayer --edge top --align right --widthtype pixel --width 64 --heighttype pixel --height 32 \
        --SetDockType false --SetPartialStrut false "$@" > "$WORK/trayer.log" 2>&1 &
    TRAYER_PID=$!
    wait_for 15 tray_up
}
tray_icon() { # pid: prints the program's icon window once the tray host has docked it
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2> /dev/null); do
        xprop -id "$w" _XEMBED_INFO 2> /dev/null | grep -q ' = ' || continue
        # Docked means reparented into the tray host's panel.
        xwininfo -tree -id "$w" 2> /dev/null | grep -q 'Parent window id:.*(the root window)' ||
            { echo "$w"; return 0; }
    done
    return 1
}
has_icon() { tray_icon "$1" > /dev/null; }

wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'; }
start_wm() { # openbox; sets WM_PID
    openbox --sm-disable > "$WORK/wm.log" 2>&1 &
    WM_PID=$!
    wait_for 15 wm_up || give_up "the window manager did not start" "$WORK/wm.log"
}

window_named() { # pid, name: prints the visible top-level window of that name
    xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2> /dev/null | head -n 1
}
shows() { test -n "$(window_named "$1" "$2")"; }
hides() { test -z "$(window_named "$1" "$2")"; }

# The program's message boxes, all captioned with its title, and its windows,
# driven through a window manager.
BOX="Kevrola "
box_text=
read_box() { # pid: copies the box's text out as a user can: a click into it, Ctrl+A, Ctrl+C
    local box
    box=$(window_named "$1" "$BOX")
    [ -n "$box" ] || return 1
    xdotool windowactivate --sync "$box" mousemove --window "$box" 120 40 click 1 \
        key ctrl+a ctrl+c 2> /dev/null
    sleep 0.2
    box_text=$(timeout 5 xclip -o -selection clipboard 2> /dev/null)
    [ -n "$box_text" ]
}
says() { # text: the box said it
    grep -qF -- "$1" <<< "$box_text" || { echo "  the box said: $box_text"; return 1; }
}
close_window() { # pid, name: as a user does, with the window manager's Alt+F4
    local w
    w=$(window_named "$1" "$2")
    [ -n "$w" ] && xdotool windowactivate --sync "$w" key alt+F4
}
dismiss_box() { # pid
    local box
    box=$(window_named "$1" "$BOX")
    [ -n "$box" ] && xdotool windowactivate --sync "$box" key Return
}

popup_of() { # pid: prints the process's open popup menu, an override-redirect window
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2> /dev/null); do
        xwininfo -stats -id "$w" 2> /dev/null | grep -q 'Override Redirect State: yes' || continue
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2> /dev/null | grep -q TOOLTIP && continue
        echo "$w"
        return 0
    done
    return 1
}
has_popup() { popup_of "$1" > /dev/null; }
no_popup() { ! has_popup "$1"; }

exits_with() { # pid, code, seconds: sets MON_PID empty, the pid being no longer ours to stop
    wait_for "$3" stopped "$1" || return 1
    wait "$1"
    local code=$?
    MON_PID=
    [ "$code" = "$2" ] || { echo "  exit code $code"; return 1; }
}

# --- the session bus
# Runs the calling script again on a session bus of its own, which ends with it.
in_private_bus() { # the script's arguments
    if [ -z "${KEVROLA_E2E_BUS:-}" ]; then
        KEVROLA_E2E_BUS=1 exec dbus-run-session -- bash "$0" "$@"
    fi
}
on_bus() { # name: someone owns it
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" 2> /dev/null | grep -q true
}

# --- StatusNotifier items, read and driven as a panel does
WATCHER=(--dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher)
watcher_get() { # property
    gdbus call --session "${WATCHER[@]}" --method org.freedesktop.DBus.Properties.Get \
        org.kde.StatusNotifierWatcher "$1" 2> /dev/null
}
host_registered() { watcher_get IsStatusNotifierHostRegistered | grep -q true; }
sni_items() { # the watcher's items, one a line: a bus name, or a bus name and a path
    watcher_get RegisteredStatusNotifierItems | grep -o "'[^']*'" | tr -d "'"
}
sni_item_of() { # pid: prints the item that process registered, as "busname path"
    local item name pid
    for item in $(sni_items); do
        name=${item%%/*}
        pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.GetConnectionUnixProcessID "$name" 2> /dev/null |
            sed -n 's/^(uint32 \([0-9]*\),)$/\1/p')
        [ "$pid" = "$1" ] || continue
        case $item in
        */*) echo "$name /${item#*/}" ;;
        *) echo "$name /StatusNotifierItem" ;;
        esac
        return 0
    done
    return 1
}
no_sni_items() { [ -z "$(sni_items)" ]; }
sni_get() { # "busname path", property
    # shellcheck disable=SC2086
    set -- $1 "$2"
    gdbus call --session --dest "$1" --object-path "$2" \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$3" 2> /dev/null
}
sni_call() { # "busname path", method, arguments...
    local item=$1 method=$2
    shift 2
    # shellcheck disable=SC2086
    set -- $item "$method" "$@"
    gdbus call --session --dest "$1" --object-path "$2" \
        --method "org.kde.StatusNotifierItem.$3" "${@:4}" > /dev/null
}
sni_tooltip() { # "busname path": the title of the item's tooltip
    sni_get "$1" ToolTip | sed -n "s/.*\], '\([^']*\)', '[^']*')>,)\$/\1/p"
}
sni_pixmap_sizes() { # "busname path": the sizes of the item's pictures, "32x32" a line
    sni_get "$1" IconPixmap | grep -oE '\(([0-9]+), ([0-9]+), \[' | tr -dc '0-9,\n' |
        awk -F, '{ print $1 "x" $2 }'
}
sni_colour() { # "busname path": "black" or "red" when the 32x32 picture is all that pure colour
    sni_get "$1" IconPixmap | sed 's/), (/)\n(/g' | grep -E '^[^0-9]*32, 32, ' |
        grep -oE '0x[0-9a-f]{2}' | awk '
            { b[NR % 4] = $1 }
            NR % 4 == 0 { if (b[1] != "0x00") { c = b[2] b[3] b[0]
                              if (c == "0x000x000x00") black++; else if (c == "0xff0x000x00") red++; else other++ } }
            END { if (red >= 50 && black + other == 0) print "red"
                  else if (black >= 50 && red + other == 0) print "black"
                  else printf "mixed (%d red, %d black, %d other pixels)\n", red, black, other }'
}
dbusmenu_click() { # "busname path", label: clicks that entry of the item's exported menu
    local name path menu id
    read -r name path <<< "$1"
    menu=$(sni_get "$1" Menu | grep -o "'[^']*'" | tr -d "'")
    [ -n "$menu" ] || return 1
    id=$(gdbus call --session --dest "$name" --object-path "$menu" \
        --method com.canonical.dbusmenu.GetLayout 0 'int32 -1' '@as []' 2> /dev/null |
        grep -oE "<\(([0-9]+), \{[^}]*'label': <'$2'>" | grep -oE '^<\([0-9]+' | tr -dc 0-9)
    [ -n "$id" ] || { echo "  no menu entry \"$2\""; return 1; }
    gdbus call --session --dest "$name" --object-path "$menu" \
        --method com.canonical.dbusmenu.Event "$id" clicked '<int32 0>' 0 > /dev/null
}

# --- notifications, as the notification daemon dunst shows them
dunst_notified() { # text: a notification with this text has reached dunst
    # What is on screen moves to the history, which dunstctl can read.
    dunstctl close-all > /dev/null 2>&1
    dunstctl history 2> /dev/null | grep -qF -- "$1"
}

docked() { # pid: an X11 tray's panel holds a window of that process, its icon
    local panel w
    for panel in $(xdotool search --onlyvisible --classname '^panel$' 2> /dev/null); do
        for w in $(xwininfo -tree -id "$panel" 2> /dev/null | grep -oE '^ +0x[0-9a-f]+'); do
            xprop -id "$w" _NET_WM_PID 2> /dev/null | grep -q " = $1\$" && return 0
        done
    done
    return 1
}
