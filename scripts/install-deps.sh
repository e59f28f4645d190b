#!/usr/bin/env bash
# Installs the Debian packages one use of the tree needs, on a fresh Debian 12 as well:
#
#   install-deps.sh run    building the program and running it (scripts/run-demo.sh)
#   install-deps.sh dev    building by hand and the quick loop (scripts/test.sh --quick): the
#                          above with GoogleTest, git and what the unit and widget tests call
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
# What the unit and widget tests need besides: they make their certificates with openssl and
# act as another user through python3 (setpriv is in util-linux, always there).
unit=(git ca-certificates googletest libgtest-dev libgmock-dev openssl python3)
# A developer's loop rebuilds the same files again and again; CI builds each tree once.
dev=("${run[@]}" "${unit[@]}" ccache)
test=(
    "${run[@]}" "${unit[@]}" libbenchmark-dev
    xvfb xauth x11-utils xdotool trayer xclip imagemagick
    dbus dbus-daemon libglib2.0-bin openbox dunst
    haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils
    procps time nginx-light
    clang clang-tidy libclang-rt-14-dev
    g++-mingw-w64-x86-64 wine wine64 nsis zip
    file dpkg-dev lintian desktop-file-utils appstream man-db
)

case $set_name in
run) packages=("${run[@]}") ;;
dev) packages=("${dev[@]}") ;;
test) packages=("${test[@]}") ;;
*)
    echo "usage: $0 [run|dev|test]" >&2
    exit 2
    ;;
esac

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${packages[@]}"
