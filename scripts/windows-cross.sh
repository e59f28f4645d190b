#!/usr/bin/env bash
# Cross-compiles the whole tree for 64-bit Windows with MinGW-w64 against Qt for Windows:
# kevrola.exe, the demo server, the translations and every test program, then the portable
# folder ($BUILD/portable), the zip and the installer. When Wine is installed, runs every test
# program under it (ctest -V names each) and the end-to-end tests of the Windows program.
#
# Needs: g++-mingw-w64-x86-64 cmake ninja-build googletest (sources) qt6-base-dev-tools
# qt6-l10n-tools qt6-tools-dev-tools nsis zip; for the run: wine wine64 xvfb trayer xdotool
# x11-utils imagemagick.
#
# KEVROLA_MINGW_BUILD_DIR     build folder (default build/mingw)
# KEVROLA_JOBS                parallel compile jobs (default 2)
# KEVROLA_WINE_TEST_JOBS      test programs run under Wine at once (default 2)
# KEVROLA_QT_WINDOWS_TARBALL  Qt for Windows, packed (default: the team's shared copy,
#                             ../shared/qt6-windows/qt6-windows-6.4.2-mingw64.tar.xz); where it
#                             is missing, scripts/build-qt-windows.sh builds the same Qt once
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${KEVROLA_MINGW_BUILD_DIR:-build/mingw}
JOBS=${KEVROLA_JOBS:-2}
TARBALL=${KEVROLA_QT_WINDOWS_TARBALL:-../shared/qt6-windows/qt6-windows-6.4.2-mingw64.tar.xz}
begin=$(date +%s)

# --- Qt for Windows, in a cache folder of the build (the packed copy may be read-only)
mkdir -p "$BUILD/cache"
CACHE=$(cd "$BUILD/cache" && pwd)
QT=$CACHE/qt6-windows
if [ ! -f "$QT/lib/cmake/Qt6/Qt6Config.cmake" ]; then
    rm -rf "$QT"
    if [ -f "$TARBALL" ]; then
        echo "unpacking $TARBALL"
        tar -C "$CACHE" -xJf "$TARBALL"
    else
        echo "no Qt for Windows at $TARBALL: building it from Debian's source package"
        WORK_DIR=$CACHE/qt-build PREFIX=$QT bash scripts/build-qt-windows.sh
    fi
fi

# The toolchain is read on the first configure only; naming it again would only draw a warning.
toolchain=()
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
fi
launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "${toolchain[@]}" "${launcher[@]}" \
    -DKEVROLA_CORE_ONLY=OFF -DCMAKE_PREFIX_PATH="$QT" -DCMAKE_FIND_ROOT_PATH="$QT" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
cmake --build "$BUILD" -j"$JOBS"
built=$(date +%s)
echo "built the Windows tree and $BUILD/portable/ ($(du -sh "$BUILD/portable" | cut -f1))"

if command -v makensis > /dev/null && command -v zip > /dev/null; then
    cmake --build "$BUILD" --target kevrola_windows_packages
    ls -l "$BUILD"/kevrola-*-setup.exe "$BUILD"/kevrola-*-windows.zip
else
    echo "makensis or zip is not installed: no installer and no zip"
fi
packed=$(date +%s)

wine=$(command -v wine64 || command -v wine || true)
if [ -z "$wine" ]; then
    echo "Wine is not installed: the Windows tests were built but not run"
    exit 0
fi

# A prefix of its own, so the run neither depends on nor changes the user's Wine setup; the
# build's wine-run.sh uses the same one.
WINEPREFIX="$(cd "$BUILD" && pwd)/wineprefix"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true' EXIT
if [ ! -d "$WINEPREFIX" ]; then
    echo "creating the Wine prefix (the first start takes a while)"
    timeout 300 "$wine" wineboot --init > /dev/null 2>&1 || true
    # wineboot returns before the prefix is fully written; wait for its server to finish.
    timeout 300 wineserver -w 2> /dev/null || true
fi
ready=$(date +%s)
# Test programs that do not pass under Wine yet, each for the reason docs/windows.md's "What
# runs under Wine" gives; they are built, and named here so none is left out unseen.
not_under_wine=(
    monitor.NotifierTest        # its commands are POSIX shell scripts
    monitor.NotifyCommandTest   # the same; a failure to start comes before the test waits
)
echo "not run under Wine (see docs/windows.md): ${not_under_wine[*]}"
echo "not built for Windows (see docs/windows.md): monitor.SignalPipeTest monitor.PlantedFilesTest"
exclude=$(IFS='|'; echo "^(${not_under_wine[*]})\$")
# No registered test means CMake found no Wine when it configured: that must not pass quietly.
status=0
# Two test programs at a time, each in a Wine process of its own; the end-to-end scripts of the
# Windows program run alone (RUN_SERIAL in tests/windows/CMakeLists.txt).
ctest --test-dir "$(cd "$BUILD" && pwd)" --output-on-failure --no-tests=error --timeout 600 -V \
    -j"${KEVROLA_WINE_TEST_JOBS:-2}" -E "$exclude" || status=1
done_=$(date +%s)
echo "Windows: Qt and build $((built - begin)) s, packages $((packed - built)) s," \
    "Wine prefix $((ready - packed)) s, tests under Wine $((done_ - ready)) s," \
    "in all $((done_ - begin)) s"
exit $status
