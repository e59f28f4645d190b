#!/usr/bin/env bash
# Runs the installed programs as a user would after installing the package: the version, a
# console poll against the installed demo server, and where the data goes. As root the
# program's own folder, /usr/bin, can be written; its files must still go to the per-user
# data folder.
set -uo pipefail
KEVROLA=$1
SERVER=$2
VERSION=$3
WORK=$(mktemp -d)
trap 'kill $SERVER_PID $MON_PID 2>/dev/null; rm -rf "$WORK"' EXIT
SERVER_PID=
MON_PID=

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

# A user of our own, so nothing of the caller's home is read or changed.
export HOME=$WORK/home
unset XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$HOME"
bin_dir=$(dirname "$KEVROLA")
per_user=$HOME/.local/share/kevrola/kevrola

check "--version names the program and the package's version" \
    test "$("$KEVROLA" --version)" = "kevrola $VERSION"

roster "Deathmatch Arena" -- Ann Bob > "$WORK/status.dat"
start_server || { echo "FAILED: the installed demo server did not start"; exit 1; }
(cd "$WORK" && exec "$KEVROLA" --console --server "localhost:$PORT" --interval 1 \
    > "$WORK/out" 2> "$WORK/err") &
MON_PID=$!
check "a console poll prints the server's users" wait_for 15 grep -q '\] New user:Bob$' "$WORK/out"
stop "$MON_PID"
MON_PID=
check "nothing on stderr" test ! -s "$WORK/err"
check "log.txt is in the per-user data folder" \
    cmp -s <(sed 's/$/\r/' "$WORK/out") "$per_user/log.txt"
check "nothing is written beside the installed program" \
    test ! -e "$bin_dir/log.txt" -a ! -e "$bin_dir/server.dat"

"$KEVROLA" --autostart on --console > /dev/null
check "the log-in entry starts the installed program" \
    grep -qx "Exec=$KEVROLA --console" "$HOME/.config/autostart/kevrola.desktop"

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
