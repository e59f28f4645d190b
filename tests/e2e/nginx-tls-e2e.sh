#!/usr/bin/env bash
# A real web server in front of the monitor: nginx serves the status file over TLS with a
# certificate from an authority made for this run, and its plain port answers with a permanent
# redirect there, as servers that moved to HTTPS do. Run in console mode as a user would.
# Needs nginx and openssl; skipped without them.
set -uo pipefail
KEVROLA=$1
SUPPORT=$(cd "$(dirname "$0")/../support" && pwd)
WORK=$(mktemp -d)
NGINX_PID=
MON_PID=
trap 'kill -9 $MON_PID 2>/dev/null; kill $NGINX_PID 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"' EXIT
export LC_ALL=C.UTF-8

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=../support/nginx-tls.sh
source "$SUPPORT/nginx-tls.sh"

command -v openssl > /dev/null || { echo "SKIPPED: no openssl"; exit 77; }
PKI=$WORK/pki ROOT=$WORK/root NGINX_DIR=$WORK/nginx
sh "$SUPPORT/make-test-pki.sh" "$PKI" 2> "$WORK/pki.log" || { cat "$WORK/pki.log"; exit 1; }
mkdir -p "$ROOT/status" "$WORK/data" "$WORK/refused" "$WORK/expired" "$WORK/offline"
roster Duel -- Ann Bob > "$ROOT/status/server.dat"
start_nginx
case $? in
0) ;;
77) echo "SKIPPED: no nginx"; exit 77 ;;
*) echo "FAILED: nginx did not start"; cat "$NGINX_DIR"/*.log; exit 1 ;;
esac

"$KEVROLA" --console --server "http://127.0.0.1:$PLAIN_PORT/" --ca-file "$PKI/ca.pem" \
    --interval 1 --data-dir "$WORK/data" > "$WORK/out" 2> "$WORK/err" &
MON_PID=$!
check "the redirect to HTTPS is followed and the roster logged" \
    wait_for 15 grep -q '\] New user:Bob$' "$WORK/out"
check "server.dat is the file nginx serves, not its redirect page" \
    cmp -s "$ROOT/status/server.dat" "$WORK/data/server.dat"
roster Duel -- Bob Cid > "$ROOT/status/server.dat"
check "later polls go on over HTTPS" wait_for 10 grep -q '\] New user:Cid$' "$WORK/out"
moved="the server moved to https://127.0.0.1:$TLS_PORT/status/server.dat; use \`--server https://127.0.0.1:$TLS_PORT\`"
check "the move is reported" grep -qF "$moved" "$WORK/err"
check "... once" test "$(grep -cF "$moved" "$WORK/err")" = 1
check "the plain port is asked once, then the move is remembered" \
    test "$(wc -l < "$NGINX_DIR/plain.log")" = 1
check "... and the HTTPS server is asked with HTTP/1.0" grep -q '"HEAD /status/server.dat HTTP/1.0"' "$NGINX_DIR/tls.log"
check "the settings file was not touched" test ! -e "$WORK/data/kevrola.ini"
stop "$MON_PID"
MON_PID=

"$KEVROLA" --console --server "https://127.0.0.1:$TLS_PORT" --data-dir "$WORK/refused" \
    > "$WORK/out2" 2> "$WORK/err2" &
MON_PID=$!
check "without --ca-file the made-up authority is refused: exit code 1" exits_with "$MON_PID" 1 15
check "... with the reason" grep -q 'certificate for 127.0.0.1 is not trusted' "$WORK/err2"
check "... and the design's message" grep -q 'Сервер не найден.' "$WORK/err2"
check "... and nothing stored" test ! -e "$WORK/refused/server.dat"

"$KEVROLA" --console --server "https://127.0.0.1:$EXPIRED_PORT" --ca-file "$PKI/ca.pem" \
    --data-dir "$WORK/expired" > /dev/null 2> "$WORK/err3" &
MON_PID=$!
check "an expired certificate is refused: exit code 1" exits_with "$MON_PID" 1 15
check "... saying when it expired" grep -q 'certificate for 127.0.0.1 expired on 20' "$WORK/err3"

"$KEVROLA" --console --server "https://127.0.0.1:$TLS_PORT" --keep-running --interval 1 \
    --data-dir "$WORK/offline" > /dev/null 2> "$WORK/err4" &
MON_PID=$!
check "with --keep-running a refused certificate is the offline state, with its reason" \
    wait_for 15 grep -q 'certificate for 127.0.0.1 is not trusted' "$WORK/err4"
check "... the monitor stays" running "$MON_PID"
check "... and stores nothing" test ! -e "$WORK/offline/server.dat"
stop "$MON_PID"
MON_PID=

"$KEVROLA" --console --server "https://127.0.0.1:$TLS_PORT" --ca-file "$WORK/none.pem" \
    --data-dir "$WORK/offline" > /dev/null 2> "$WORK/err5"
check "a missing --ca-file is a usage error, exit code 2" test $? = 2
check "... naming the file" grep -qF "$WORK/none.pem" "$WORK/err5"

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
