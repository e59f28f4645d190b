#!/usr/bin/env bash
# The built programs in a Russian session (LANG=ru_RU.UTF-8), as a user there runs them: the
# help, option errors, the demo server's help and a console run are Russian where this project
# added the text; the history lines and "Сервер не найден." are the design's, in every locale.
# An English session gets the English source.
set -uo pipefail
KEVROLA=$1
SERVER=$2
WORK=$(mktemp -d)
trap 'kill $SERVER_PID $MON_PID 2>/dev/null; rm -rf "$WORK"' EXIT
SERVER_PID=
MON_PID=

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

unset LC_ALL LC_MESSAGES LANGUAGE
russian() { LANG=ru_RU.UTF-8 "$@"; }
english() { LANG=C.UTF-8 "$@"; }

russian "$KEVROLA" --help > "$WORK/help" 2>&1
check "--help describes the program in Russian" \
    grep -qF 'Следит за файлом состояния игрового сервера' "$WORK/help"
check "... and its options, whose names stay" \
    grep -qF -- '--interval <СЕКУНДЫ>' "$WORK/help"
english "$KEVROLA" --help > "$WORK/help-en" 2>&1
check "an English session gets the English help" \
    grep -qF "Watches a game server's status file" "$WORK/help-en"

russian "$KEVROLA" --interval 0 > /dev/null 2> "$WORK/err"
code=$?
check "a bad value: exit code 2 and the message in Russian" \
    bash -c "[ $code = 2 ] && grep -qF 'Неверное значение --interval: «0»' '$WORK/err'"
russian "$SERVER" --port x > /dev/null 2> "$WORK/err"
check "the demo server's errors are Russian too" grep -qF 'неверный --port «x»' "$WORK/err"

roster "Arena" -- Ann > "$WORK/status.dat"
start_server || { echo "FAILED: demo server did not start"; exit 1; }
russian "$KEVROLA" --console --server "127.0.0.1:$PORT" --interval 1 --data-dir "$WORK/data" \
    > "$WORK/out" 2> "$WORK/err" &
MON_PID=$!
check "the history lines are the design's" wait_for 10 grep -q '\] New user:Ann$' "$WORK/out"
check "... the game's too" grep -q '\] New game:Arena$' "$WORK/out"
kill "$SERVER_PID"
wait "$SERVER_PID" 2> /dev/null
SERVER_PID=
wait_for 15 stopped "$MON_PID"
wait "$MON_PID"
code=$?
MON_PID=
check "the server gone: exit code 1 and the design's message" \
    bash -c "[ $code = 1 ] && grep -qx 'Сервер не найден.' '$WORK/err'"
check "... after the reason, which the project added, in Russian" \
    grep -qxF "kevrola: 127.0.0.1:$PORT отклоняет соединение" "$WORK/err"

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
