#!/usr/bin/env bash
# Two profiles of the Windows program under Wine, each against a demo server of its own: each
# profile's folder under %LOCALAPPDATA%, whatever folder the portable program runs from, each
# log.txt with its own server's lines, `--profiles` while both run and after one ends, a second
# monitor of one profile, and one Run value per profile beside the default program's.
#
# Arguments: the portable folder, kevrola-demo-server.exe, the build's wine-run.sh.
set -uo pipefail
PORTABLE=$1
DEMO=$2
WINE_RUN=$3

WORK=$(mktemp -d)
SERVER_PID=
EU_SERVER=
US_SERVER=
EU_PID=
US_PID=
# shellcheck source=wine-lib.sh
source "$(dirname "$0")/wine-lib.sh"
RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
LOCAL_APPDATA=$("$WINE_RUN" cmd /c 'echo %LOCALAPPDATA%' 2> /dev/null | tr -d '\r')
PROFILES=$("$WINE_RUN" winepath -u "$LOCAL_APPDATA\\kevrola\\kevrola\\profiles" 2> /dev/null | tr -d '\r')
PROFILES=${PROFILES%/}
cleanup() {
    stop "$EU_PID" "$US_PID" "$EU_SERVER" "$US_SERVER"
    for value in "Kevrola" "Kevrola eu" "Kevrola us"; do
        "$WINE_RUN" reg delete "$RUN_KEY" /v "$value" /f > /dev/null 2>&1
    done
    [ -n "$PROFILES" ] && rm -rf "$PROFILES/eu" "$PROFILES/us"
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export LC_ALL=C.UTF-8
unset LANG LANGUAGE

[ -n "$PROFILES" ] && [ "${PROFILES#/}" != "$PROFILES" ] || give_up "no %LOCALAPPDATA% in the Wine prefix"
rm -rf "$PROFILES/eu" "$PROFILES/us"
APP=$WORK/app
mkdir -p "$APP"
cp -r "$PORTABLE/." "$APP/"
EXE=$APP/kevrola.exe

roster "Europe Cup" -- Ann Bob > "$WORK/eu.dat"
roster "US Open" "Duel" -- Cid Dan Eve > "$WORK/us.dat"
launch_server --port 0 --file "$WORK/eu.dat" ||
    give_up "the first demo server did not start under Wine" "$WORK/server.out"
EU_SERVER=$SERVER_PID EU_PORT=$PORT
launch_server --port 0 --file "$WORK/us.dat" ||
    give_up "the second demo server did not start under Wine" "$WORK/server.out"
US_SERVER=$SERVER_PID US_PORT=$PORT

"$WINE_RUN" "$EXE" --console --profile eu --server "127.0.0.1:$EU_PORT" --interval 1 \
    --save-settings > "$WORK/eu.out" 2> "$WORK/eu.err" &
EU_PID=$!
"$WINE_RUN" "$EXE" --console --profile us --server "127.0.0.1:$US_PORT" --interval 1 \
    --save-settings > "$WORK/us.out" 2> "$WORK/us.err" &
US_PID=$!
check "the first profile's log.txt is in %LOCALAPPDATA%\\kevrola\\kevrola\\profiles\\eu" \
    wait_for 60 grep -qs 'New user:Bob' "$PROFILES/eu/log.txt"
check "the second one's in ...\\profiles\\us" wait_for 60 grep -qs 'New user:Eve' "$PROFILES/us/log.txt"
check "each with its own server's lines alone" \
    eval '! grep -qE "Cid|Dan|Eve|US Open" "$PROFILES/eu/log.txt" &&
          ! grep -qE "Ann|Bob|Europe" "$PROFILES/us/log.txt"'
check "... in CR LF" grep -q $'\r$' "$PROFILES/eu/log.txt"
check "each folder holds its settings and lock" \
    eval 'test -f "$PROFILES/eu/kevrola.ini" -a -e "$PROFILES/eu/kevrola.lock" -a -f "$PROFILES/us/kevrola.ini"'
check "the portable folder, which the program could write, holds none of it" \
    test ! -e "$APP/log.txt" -a ! -e "$APP/kevrola.ini"

list_shows() { # pattern...: each a line of --profiles
    "$WINE_RUN" "$EXE" --profiles > "$WORK/list" 2> "$WORK/list.err" || return 1
    local p
    for p; do tr -d '\r' < "$WORK/list" | grep -qE "$p" || return 1; done
}
check "--profiles while both run: each with its server, its process and its counts" \
    wait_for 30 list_shows \
    "^eu +127\.0\.0\.1:$EU_PORT +running \(pid [0-9]+\) +Users:2 Games:1\$" \
    "^us +127\.0\.0\.1:$US_PORT +running \(pid [0-9]+\) +Users:3 Games:2\$"
[ "$failures" = 0 ] || cat "$WORK/list" "$WORK/list.err"

"$WINE_RUN" "$EXE" --console --profile eu > "$WORK/second.out" 2> "$WORK/second.err"
check "a second console monitor of a running profile ends with exit code 3" test $? = 3

stop "$US_PID"
US_PID=
check "--profiles after one ended: one runs, one does not" \
    wait_for 30 list_shows "^eu +127\.0\.0\.1:$EU_PORT +running \(pid [0-9]+\)" \
    "^us +127\.0\.0\.1:$US_PORT +not running\$"
[ "$failures" = 0 ] || cat "$WORK/list" "$WORK/eu.err" "$WORK/us.err"
stop "$EU_PID"
EU_PID=

# --- one Run value per profile, beside the default program's
"$WINE_RUN" "$EXE" --autostart on > /dev/null 2>&1
"$WINE_RUN" "$EXE" --autostart on --profile eu --interval 30 > "$WORK/auto.out" 2>&1
check "--autostart on for a profile ends with 0" test $? = 0
"$WINE_RUN" "$EXE" --autostart on --profile us > /dev/null 2>&1
eu_value=$(reg_value "$RUN_KEY" "Kevrola eu")
# The exe in quotes where its path needs them, as Windows splits a command line.
starts_eu() {
    local exe
    exe="$(winpath "$APP")\\kevrola.exe"
    [ "$eu_value" = "$exe --profile eu --interval 30" ] ||
        [ "$eu_value" = "\"$exe\" --profile eu --interval 30" ]
}
check "the Run value \"Kevrola eu\" starts the exe for eu" starts_eu
check "\"Kevrola us\" starts it for us" grep -qF -- "--profile us" <<< "$(reg_value "$RUN_KEY" "Kevrola us")"
check "\"Kevrola\" is the default program's, without a profile" \
    eval 'v=$(reg_value "$RUN_KEY" Kevrola); test -n "$v" && ! grep -q -- --profile <<< "$v"'
"$WINE_RUN" "$EXE" --autostart off --profile eu > /dev/null 2>&1
check "--autostart off for eu removes its value alone" \
    eval 'test -z "$(reg_value "$RUN_KEY" "Kevrola eu")" && test -n "$(reg_value "$RUN_KEY" "Kevrola us")" &&
          test -n "$(reg_value "$RUN_KEY" Kevrola)"'
[ "$failures" = 0 ] || { cat "$WORK/auto.out"; echo "Run value: $eu_value"; }

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
