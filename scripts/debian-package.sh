#!/usr/bin/env bash
# Builds the Debian package from a Release tree, as users get it, and checks it: lintian, the
# menu entry, the AppStream metainfo and the manual pages; then installs it with apt, runs the
# installed programs (tests/e2e/installed-e2e.sh) and removes it again. Needs root (or sudo)
# for apt, and the packages of `scripts/install-deps.sh test`.
#
# KEVROLA_DEB_BUILD_DIR  build folder (default build/deb)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${KEVROLA_DEB_BUILD_DIR:-build/deb}
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

# Debian's hardening flags, all of them, as a package built by Debian's own tools has them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$BUILD" -j"${KEVROLA_JOBS:-2}"
rm -f "$BUILD"/kevrola_*.deb
(cd "$BUILD" && cpack -G DEB)
deb=$(ls "$BUILD"/kevrola_*.deb)
version=$(dpkg-deb -f "$deb" Version)
echo "built $deb, version $version"

status=0
fail() { echo "FAILED: $*"; status=1; }

# The package's files as installed, to validate them where they land.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dpkg-deb -x "$deb" "$stage"
lintian --fail-on error "$deb" ||
    fail "lintian found errors"
desktop-file-validate "$stage/usr/share/applications/kevrola.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$stage"/usr/share/metainfo/*.metainfo.xml ||
    fail "appstreamcli validate"
for page in "$stage"/usr/share/man/man1/*.1.gz; do
    if ! MANWIDTH=80 man --warnings -l "$page" > "$stage/page" 2> "$stage/warnings" ||
        [ -s "$stage/warnings" ] || ! grep -q '^NAME' "$stage/page"; then
        cat "$stage/warnings"
        fail "man -l $(basename "$page")"
    fi
done
for size in 16 22 24 32 48 64 128 256; do
    icon=$stage/usr/share/icons/hicolor/${size}x${size}/apps/kevrola.png
    file "$icon" | grep -q "PNG image data, $size x $size," || fail "icon $icon"
done

export DEBIAN_FRONTEND=noninteractive
# apt takes a local package only by a path with a slash.
$SUDO apt-get install -y "./$deb"
bash tests/e2e/installed-e2e.sh /usr/bin/kevrola /usr/bin/kevrola-demo-server "$version" ||
    fail "the installed programs"
$SUDO apt-get remove -y kevrola
if dpkg-query -W -f '${Status}' kevrola 2> /dev/null | grep -q 'ok installed'; then
    fail "the package is still installed"
fi
test ! -e /usr/bin/kevrola || fail "/usr/bin/kevrola is still there after the removal"
[ $status = 0 ] && echo "the Debian package passed its checks"
exit $status
