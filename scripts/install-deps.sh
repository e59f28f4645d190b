#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the end-to-end checks need.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build pkg-config git ca-certificates \
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev \
    googletest libgtest-dev libgmock-dev libbenchmark-dev \
    xvfb xauth x11-utils xdotool trayer xclip imagemagick \
    dbus dbus-daemon libglib2.0-bin openbox dunst \
    haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils \
    fonts-dejavu-core procps time \
    clang clang-tidy libclang-rt-14-dev \
    g++-mingw-w64-x86-64 wine wine64
