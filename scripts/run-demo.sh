#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program, starts the demo status
# server and runs the monitor against it: the desktop program when there is a
# display, the console mode when there is none. Extra arguments go to kevrola.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
BUILD=${KEVROLA_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$BUILD" -j"$(nproc)"

SERVER_OUT="$BUILD/demo-server.out"
"$BUILD/tools/kevrola-demo-server" > "$SERVER_OUT" 2>&1 &
SERVER_PID=$!
trap 'kill $SERVER_PID 2>/dev/null || true' EXIT
# The monitor's start-up check must find the server listening.
for _ in $(seq 100); do
    grep -q 'listening' "$SERVER_OUT" && break
    kill -0 "$SERVER_PID" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q 'listening' "$SERVER_OUT"; then
    echo "The demo server did not start:" >&2
    cat "$SERVER_OUT" >&2
    exit 1
fi
cat "$SERVER_OUT"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$BUILD/src/app/kevrola" "$@"
else
    echo "No display: running in console mode (Ctrl+C ends it)." >&2
    "$BUILD/src/app/kevrola" --console "$@"
fi
