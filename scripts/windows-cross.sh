#!/usr/bin/env bash
# Cross-compiles for 64-bit Windows with MinGW-w64 what needs no Qt: the core with its tests,
# and the Windows test program (the platform layer of src/monitor and the program's resources
# of src/app, compiled with windres). When Wine is installed, runs both under it.
#
# Needs: g++-mingw-w64-x86-64 cmake ninja-build googletest (sources); for the run: wine wine64,
# and xvfb for the console tests (Wine gives a program a console window only with a display).
#
# KEVROLA_MINGW_BUILD_DIR  build folder (default build/mingw)
# KEVROLA_JOBS             parallel compile jobs (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${KEVROLA_MINGW_BUILD_DIR:-build/mingw}
JOBS=${KEVROLA_JOBS:-2}

# The toolchain is read on the first configure only; naming it again would only draw a warning.
toolchain=()
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "${toolchain[@]}" -DKEVROLA_CORE_ONLY=ON
cmake --build "$BUILD" -j"$JOBS"
echo "built $BUILD/tests/core/kevrola_core_tests.exe and $BUILD/tests/windows/kevrola_windows_tests.exe"

wine=$(command -v wine64 || command -v wine || true)
if [ -z "$wine" ]; then
    echo "Wine is not installed: the Windows tests were built but not run"
    exit 0
fi

# A prefix of its own, so the run neither depends on nor changes the user's Wine setup.
WINEPREFIX="$(cd "$BUILD" && pwd)/wineprefix"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true' EXIT
start=$(date +%s)
if [ ! -d "$WINEPREFIX" ]; then
    echo "creating the Wine prefix (the first start takes a while)"
    timeout 300 "$wine" wineboot --init >/dev/null 2>&1 || true
    # wineboot returns before the prefix is fully written; wait for its server to finish.
    timeout 300 wineserver -w 2>/dev/null || true
fi
ready=$(date +%s)
# No registered test means CMake found no Wine when it configured: that must not pass quietly.
ctest --test-dir "$BUILD" --output-on-failure --no-tests=error --timeout 600 -V
done_=$(date +%s)
echo "Wine: prefix ready in $((ready - start)) s, tests ran in $((done_ - ready)) s"
