#!/usr/bin/env bash
# Two servers watched at once, as a user sets them up in console mode: one profile each, each
# against a demo server of its own, each profile's history in its own log.txt with its own
# server's lines; `--profiles` while both run and after one ends; a profile started again with
# its saved settings; `--seen` of one profile; a second launch of a profile; the notify
# command told which profile it runs for; autostart on and off for one of two profiles; and
# names that make no profile.
set -uo pipefail
KEVROLA=$1
SERVER=$2
WORK=$(mktemp -d)
SERVER_PID=
EU_SERVER=
US_SERVER=
EU_PID=
US_PID=
MON_PID=
cleanup() {
    stop "$EU_PID" "$US_PID" "$MON_PID" "$EU_SERVER" "$US_SERVER"
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

export LC_ALL=C.UTF-8 TZ=UTC
export HOME=$WORK/home XDG_DATA_HOME=$WORK/data XDG_CONFIG_HOME=$WORK/config
mkdir -m 700 "$HOME" "$WORK/runtime"
export XDG_RUNTIME_DIR=$WORK/runtime
PROFILES=$XDG_DATA_HOME/kevrola/kevrola/profiles

# --- names that make no profile, and nothing on disk for them
refused() { # expected text, arguments...: exit code 2, the text on stderr, nothing made
    local text=$1
    shift
    "$KEVROLA" --console "$@" > "$WORK/out" 2> "$WORK/err"
    local code=$?
    [ "$code" = 2 ] || { echo "  exit code $code"; return 1; }
    grep -qF -- "$text" "$WORK/err" || { echo "  said: $(cat "$WORK/err")"; return 1; }
    [ ! -e "$XDG_DATA_HOME" ] || { echo "  made: $(find "$XDG_DATA_HOME")"; return 1; }
}
check "a name with a path in it: exit code 2, the name shown" \
    refused '--profile: "../eu" (expected 1 to 32' --profile ../eu
check "a name with an escape sequence is shown escaped" \
    refused '"eu\x1b]0;owned\x07"' --profile "$(printf 'eu\033]0;owned\007')"
check "a name of 33 characters" refused 'expected 1 to 32' --profile "$(printf 'a%.0s' {1..33})"
check "Cyrillic letters" refused '"сервер"' --profile сервер
check "an empty name" refused '--profile: ""' --profile ''
check "--profile with --data-dir: use one of them" \
    refused 'use one of them' --profile eu --data-dir "$WORK/elsewhere"
check "... and the other folder is not made either" test ! -e "$WORK/elsewhere"

"$KEVROLA" --profiles > "$WORK/list" 2> "$WORK/list.err"
check "--profiles with none: exit code 0" test $? = 0
check "... says there are none and how one is set up" grep -q 'no profiles yet.*--profile NAME' "$WORK/list"

# --- two profiles, two servers
roster "Europe Cup" -- Ann Bob > "$WORK/eu.dat"
roster "US Open" "Duel" -- Cid Dan Eve > "$WORK/us.dat"
launch_server --port 0 --file "$WORK/eu.dat" || give_up "the first demo server did not start" "$WORK/server.out"
EU_SERVER=$SERVER_PID EU_PORT=$PORT
launch_server --port 0 --file "$WORK/us.dat" || give_up "the second demo server did not start" "$WORK/server.out"
US_SERVER=$SERVER_PID US_PORT=$PORT

# The notify command says for which profile it ran.
printf '#!/bin/sh\nprintf "%%s: %%s\\n" "${KEVROLA_PROFILE-none}" "$1" >> "%s"\n' "$WORK/notified" \
    > "$WORK/notify"
chmod +x "$WORK/notify"

"$KEVROLA" --console --profile eu --server "127.0.0.1:$EU_PORT" --interval 1 \
    --notify-command "$WORK/notify" --save-settings > "$WORK/eu.out" 2> "$WORK/eu.err" &
EU_PID=$!
"$KEVROLA" --console --profile us --server "127.0.0.1:$US_PORT" --interval 1 --save-settings \
    > "$WORK/us.out" 2> "$WORK/us.err" &
US_PID=$!
check "the first profile polls its server" wait_for 15 grep -qs '\] New user:Bob' "$PROFILES/eu/log.txt"
check "the second profile polls its own" wait_for 15 grep -q '\] New user:Eve' "$PROFILES/us/log.txt"
check "each log.txt has its own server's lines alone" \
    eval '! grep -qE "Cid|Dan|Eve|US Open" "$PROFILES/eu/log.txt" &&
          ! grep -qE "Ann|Bob|Europe" "$PROFILES/us/log.txt"'
check "each folder holds its settings, lock and records" \
    eval 'for p in eu us; do for f in kevrola.ini kevrola.lock activity.csv; do
              test -e "$PROFILES/$p/$f" || exit 1; done; done'
check "the profiles' folders are the user's alone" \
    eval 'test "$(stat -c %a "$PROFILES")" = 700 && test "$(stat -c %a "$PROFILES/eu")" = 700 &&
          test "$(stat -c %a "$PROFILES/us")" = 700'
check "nothing was written beside the program or in the default folder" \
    test ! -e "$XDG_DATA_HOME/kevrola/kevrola/log.txt"

row() { grep -E "^$1 " "$WORK/list"; }
# The counts are of a poll that has completed; a fresh monitor may not have told of one yet.
list_shows() { # pattern...: each a line of --profiles
    "$KEVROLA" --profiles > "$WORK/list" 2> "$WORK/list.err" || return 1
    local p
    for p; do grep -qE "$p" "$WORK/list" || return 1; done
}
check "--profiles while both run: each with its server, its process and its counts" \
    wait_for 10 list_shows \
    "^eu +127\.0\.0\.1:$EU_PORT +running \(pid $EU_PID\) +Users:2 Games:1\$" \
    "^us +127\.0\.0\.1:$US_PORT +running \(pid $US_PID\) +Users:3 Games:2\$"
[ "$failures" = 0 ] || cat "$WORK/list" "$WORK/list.err"
check "... and takes no lock of its own" test ! -e "$PROFILES/kevrola.lock"

# A second launch of a running profile: what a second console monitor on its folder does.
"$KEVROLA" --console --profile eu > "$WORK/second.out" 2> "$WORK/second.err"
code=$?
check "a second console launch of a running profile ends with exit code 3" test "$code" = 3
check "... naming the process that has it" grep -qF "process $EU_PID" "$WORK/second.err"

# The watched user's message, and the notify command hears which profile it is.
printf 'Fay\n' > "$PROFILES/eu/watch.txt"
roster "Europe Cup" -- Ann Bob Fay > "$WORK/eu.dat"
check "the notify command finds the profile's name in KEVROLA_PROFILE" \
    wait_for 15 grep -qsx 'eu: Fay came online' "$WORK/notified"

check "--seen of a profile asks its monitor" \
    eval '"$KEVROLA" --profile eu --seen Ann Cid > "$WORK/seen" && grep -q "^Ann: online" "$WORK/seen" &&
          grep -q "^Cid: not seen" "$WORK/seen"'
check "--seen of the other asks the other" \
    eval '"$KEVROLA" --seen Cid --profile us > "$WORK/seen" && grep -q "^Cid: online" "$WORK/seen"'
"$KEVROLA" --profile asia --seen Ann > "$WORK/seen" 2> "$WORK/seen.err"
code=$?
check "--seen of a profile there is not: exit code 2, and it says so" \
    eval 'test $code = 2 && grep -q "no profile asia" "$WORK/seen.err" && test ! -e "$PROFILES/asia"'

kill -TERM "$US_PID"
wait "$US_PID"
code=$?
US_PID=
check "the second profile ends on SIGTERM with exit code 0" test "$code" = 0
check "--profiles after it ended: one runs, one does not" \
    list_shows "^eu +127\.0\.0\.1:$EU_PORT +running \(pid $EU_PID\)" \
    "^us +127\.0\.0\.1:$US_PORT +not running\$"
[ "$failures" = 0 ] || cat "$WORK/list"

# Started again by its name alone: the server it saved.
lines=$(grep -c . "$PROFILES/us/log.txt")
roster "US Open" -- Cid Dan Eve Gus > "$WORK/us.dat"
"$KEVROLA" --console --profile us > "$WORK/us2.out" 2> "$WORK/us2.err" &
US_PID=$!
check "a profile started by its name alone polls its saved server" \
    wait_for 15 grep -q '\] New user:Gus$' "$WORK/us2.out"
check "... into the same log.txt, which it only appends to" \
    test "$(head -n "$lines" "$PROFILES/us/log.txt" | grep -c .)" = "$lines"
stop "$US_PID"
US_PID=

# A profile's folder that others may write is refused as any data folder is, before anything
# in it is read.
chmod 777 "$PROFILES/us"
"$KEVROLA" --console --profile us > "$WORK/open.out" 2> "$WORK/open.err"
code=$?
check "a profile's folder that every user may write is refused with exit code 2" \
    eval 'test $code = 2 && grep -qF "Refusing $PROFILES/us: every user can write it" "$WORK/open.err"'
chmod 700 "$PROFILES/us"

# --- autostart for one of two profiles, beside the default program's entry
AUTOSTART=$XDG_CONFIG_HOME/autostart
"$KEVROLA" --autostart on > /dev/null 2>&1
"$KEVROLA" --autostart on --profile eu --interval 30 > "$WORK/auto.out" 2>&1
code=$?
check "--autostart on for a profile ends with 0 and writes kevrola-eu.desktop" \
    eval 'test $code = 0 && test -f "$AUTOSTART/kevrola-eu.desktop"'
"$KEVROLA" --profile us --autostart=on > /dev/null 2>&1
exec_of() { sed -n 's/^Exec=//p' "$AUTOSTART/$1"; }
check "... which starts that profile" \
    eval 'exec_of kevrola-eu.desktop | grep -qE -- "--profile eu --interval 30\$"'
check "... under its own name" grep -qx 'Name=Kevrola eu' "$AUTOSTART/kevrola-eu.desktop"
check "the other profile's entry starts the other" \
    eval 'exec_of kevrola-us.desktop | grep -qE -- "--profile us\$"'
check "the default program's entry is kevrola.desktop, without a profile" \
    eval 'test -f "$AUTOSTART/kevrola.desktop" && ! exec_of kevrola.desktop | grep -q -- --profile'
if command -v desktop-file-validate > /dev/null; then
    check "the profile's entry passes desktop-file-validate" \
        desktop-file-validate "$AUTOSTART/kevrola-eu.desktop"
fi
"$KEVROLA" --autostart off --profile eu > /dev/null 2>&1
check "--autostart off for one profile removes its entry alone" \
    eval 'test ! -e "$AUTOSTART/kevrola-eu.desktop" && test -f "$AUTOSTART/kevrola-us.desktop" &&
          test -f "$AUTOSTART/kevrola.desktop"'

[ "$failures" = 0 ] || { echo "--- the program's messages:"; cat "$WORK"/*.err; }
echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
