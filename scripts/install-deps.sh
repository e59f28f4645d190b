#!/usr/bin/env bash
# Installs the Debian packages one use of the tree needs, on a fresh Debian 12 as well:
#
#   install-deps.sh run    building the program and running it (scripts/run-demo.sh)
#   install-deps.sh test   everything: the tests, the end-to-end checks, the fuzzers, the
#                          Windows cross build under Wine and the Debian package's checks
#                          (scripts/test.sh); the default
set -euo pipefail
set_name=${1:-test}

# A user who only wants to see the program should not wait for Wine, clang and MinGW.
run=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-l10n-tools qt6-tools-dev qt6-qpa-plugins libgl-dev
    qt6-translations-l10n fonts-dejavu-core
)
test=(
    "${run[@]}" git ca-certificates
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils xdotool trayer xclip imagemagick
    dbus dbus-daemon libglib2.0-bin openbox dunst
    haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils
    procps time nginx-light openssl
    clang clang-tidy libclang-rt-14-dev
    g++-mingw-w64-x86-64 wine wine64 nsis zip
    file dpkg-dev lintian desktop-file-utils appstream man-db
)

case $set_name in
run) packages=("${run[@]}") ;;
test) packages=("${test[@]}") ;;
*)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${packages[@]}"
