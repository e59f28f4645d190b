#!/usr/bin/env bash
# A poll that finds nothing changed, over plain HTTP and over HTTPS, at 100,000 users: the
# real program (Release) in console mode against nginx serving the same status file both ways,
# the TLS side with a certificate from an authority made for the run (--ca-file).
#
# Figures per poll (a HEAD probe and a GET, one connection each, then the parse and the
# comparison): the monitor's CPU time, and the wall time from the probe's arrival at nginx to
# the last byte of the GET's answer handed to the kernel (nginx's own clock). Printed beside them, the floor: curl fetching the same file the
# same way (-o /dev/null), which does no parsing at all.
#
# Usage: bench/https-poll-bench.sh [users, default 100000] [polls, default 20]
# Needs nginx, openssl and curl.
set -euo pipefail
cd "$(dirname "$0")/.."
USERS=${1:-100000}
POLLS=${2:-20}
BUILD=${KEVROLA_BENCH_BUILD_DIR:-build/bench-release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$BUILD" -j"${KEVROLA_JOBS:-2}" --target kevrola > /dev/null

WORK=$(mktemp -d)
NGINX_PID=
MON_PID=
trap 'kill $MON_PID $NGINX_PID 2>/dev/null || true; wait 2>/dev/null; rm -rf "$WORK"' EXIT
# shellcheck source=../tests/e2e/lib.sh
source tests/e2e/lib.sh
# shellcheck source=../tests/support/nginx-tls.sh
source tests/support/nginx-tls.sh

PKI=$WORK/pki ROOT=$WORK/root NGINX_DIR=$WORK/nginx
sh tests/support/make-test-pki.sh "$PKI" 2> /dev/null
mkdir -p "$ROOT/status"
{
    printf 'Kevrola status\r\n[GAMES]\r\n1,2,Duel\r\n[USERS]\r\n'
    seq 1 "$USERS" | awk '{ printf "7,100,user%d\r\n", $1 }'
} > "$ROOT/status/server.dat"
# The $msec of each request, when nginx sent its last byte, and $request_time, how long it took.
start_nginx || { echo "nginx did not start" >&2; exit 1; }
sed -i 's|^http {|http {\n    log_format timed "$msec $request_time $request_method";|' "$NGINX_DIR/nginx.conf"
sed -i 's|\(access_log [^;]*\);|\1 timed;|' "$NGINX_DIR/nginx.conf"
kill -HUP "$NGINX_PID"
sleep 1
echo "status file: $USERS users, $(wc -c < "$ROOT/status/server.dat") bytes"

hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
gets() { grep -c ' GET$' "$1" 2> /dev/null || true; }
gets_at_least() { [ "$(gets "$1")" -ge "$2" ]; } # log, count

measure() { # label, server, log, extra options...
    local label=$1 server=$2 log=$3
    shift 3
    local data=$WORK/data-$label
    mkdir -p "$data"
    "$BUILD/src/app/kevrola" --console --server "$server" --interval 1 --data-dir "$data" \
        "$@" > /dev/null 2> "$data/err" &
    MON_PID=$!
    # The initial poll logs every user; the figures are of the polls after it.
    wait_for 60 gets_at_least "$log" 2 || { cat "$data/err" "$NGINX_DIR/error.log" >&2; exit 1; }
    local g0 t0 g1 t1
    g0=$(gets "$log")
    t0=$(ticks "$MON_PID")
    wait_for $((POLLS * 3 + 30)) gets_at_least "$log" $((g0 + POLLS))
    t1=$(ticks "$MON_PID")
    g1=$(gets "$log")
    kill "$MON_PID"
    wait "$MON_PID" 2> /dev/null || true
    MON_PID=
    # One poll: from the HEAD's end to the GET's end, plus the HEAD's own time.
    awk -v skip="$g0" -v label="$label" -v polls="$((g1 - g0))" \
        -v cpu="$(awk -v t="$((t1 - t0))" -v hz="$hz" 'BEGIN { print t / hz }')" '
        $3 == "HEAD" { head = $1; headTime = $2 }
        $3 == "GET" { n++; if (n > skip && head) { sum += $1 - head + headTime; count++ } }
        END {
            printf "%-6s no-change poll: %.1f ms CPU in the monitor, %.1f ms from the probe to the last byte of the file sent (%d polls)\n",
                   label, cpu * 1000 / polls, sum * 1000 / count, count }' "$log"
}

floor() { # label, url, curl options...
    local label=$1 url=$2
    shift 2
    local total=0 i
    for i in $(seq 10); do
        t=$(curl -s -o /dev/null -w '%{time_total}' "$@" "$url")
        total=$(awk -v a="$total" -v b="$t" 'BEGIN { print a + b }')
    done
    awk -v t="$total" -v label="$label" 'BEGIN {
        printf "%-6s floor, curl -o /dev/null of the same file: %.1f ms a GET\n", label, t * 100 }'
}

measure http "127.0.0.1:$DIRECT_PORT" "$NGINX_DIR/direct.log"
floor http "http://127.0.0.1:$DIRECT_PORT/status/server.dat" --http1.0
measure https "https://127.0.0.1:$TLS_PORT" "$NGINX_DIR/tls.log" --ca-file "$PKI/ca.pem"
floor https "https://127.0.0.1:$TLS_PORT/status/server.dat" --http1.0 --cacert "$PKI/ca.pem"
