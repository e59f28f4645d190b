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

# The demo server on a free port, serving $WORK/status.dat as it is at each
# request; sets SERVER_PID and PORT.
start_server() {
    "$SERVER" --port 0 --file "$WORK/status.dat" > "$WORK/server.out" &
    SERVER_PID=$!
    wait_for 10 grep -q 'listening on' "$WORK/server.out" || return 1
    PORT=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/server.out")
}
