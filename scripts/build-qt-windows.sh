#!/usr/bin/env bash
# Builds Qt 6 (qtbase: Core, Gui, Widgets, Network, Test) for 64-bit Windows with Debian's
# MinGW-w64 (posix threads), from Debian's own qt6-base source package, so that it matches the
# host's moc, rcc, uic and Linguist tools exactly. Done once: about 75 minutes on two cores.
# scripts/windows-cross.sh runs it when no packed Qt for Windows is at hand.
#
# Needs: g++-mingw-w64-x86-64 cmake ninja-build qt6-base-dev-tools, and Debian's archive
# reachable (only the source package is fetched, into WORK_DIR; no root needed).
#
# WORK_DIR  work folder: the sources and the build (required)
# PREFIX    where Qt is installed (required; Qt 6's CMake packages are relocatable)
# JOBS      parallel compile jobs (default 2)
set -euo pipefail
: "${WORK_DIR:?the work folder}" "${PREFIX:?the install prefix}"
JOBS=${JOBS:-2}
VERSION=6.4.2
SRC=qtbase-everywhere-src-$VERSION
begin=$(date +%s)
mkdir -p "$WORK_DIR"
cd "$WORK_DIR"

if [ ! -d "$SRC" ]; then
    # An apt of its own, reading only Debian bookworm's source index, so neither the machine's
    # sources list nor its package state is touched.
    mkdir -p apt/lists/partial apt/cache/archives/partial
    cat > apt/src.sources << SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    apt=(-o Dir::Etc::SourceList="$WORK_DIR/apt/src.sources" -o Dir::Etc::SourceParts=/dev/null
         -o Dir::State::Lists="$WORK_DIR/apt/lists" -o Dir::Cache="$WORK_DIR/apt/cache")
    apt-get "${apt[@]}" update -qq
    apt-get "${apt[@]}" source --download-only "qt6-base=$VERSION+dfsg-10" 2> /dev/null ||
        apt-get "${apt[@]}" source --download-only qt6-base
    tar xf "qt6-base_$VERSION+dfsg.orig.tar.xz"
    # 6.4.2's Windows platform plugin uses OpenGL-only names under dynamicgl alone, which stays
    # on with OpenGL off: guard them by opengl too (the only change to Qt's source).
    sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
        "$SRC/src/plugins/platforms/windows/qwindowswindow.cpp"
    grep -q 'QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)' \
        "$SRC/src/plugins/platforms/windows/qwindowswindow.cpp" ||
        { echo "the OpenGL guard did not apply to $SRC"; exit 1; }
fi

# The project's own toolchain file, so Qt and the program are built by the same compiler.
toolchain=$(cd "$(dirname "$0")/.." && pwd)/cmake/mingw-w64-x86_64.cmake
cmake -S "$SRC" -B build -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_openssl=OFF -DFEATURE_schannel=ON \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_accessibility=ON -DFEATURE_tabletevent=OFF -DFEATURE_vulkan=OFF
cmake --build build --parallel "$JOBS"
cmake --install build
echo "Qt $VERSION for Windows built into $PREFIX in $(( ($(date +%s) - begin) / 60 )) min"
