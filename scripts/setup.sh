#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build needs (only those missing), configures and builds.
# Usage: scripts/setup.sh [build-dir]    (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}

# Every name exists on Debian 12 and 13 alike; a minimal system (debootstrap minbase) has
# none of them, so nothing the build, the tests or the demo use is left to chance.
packages=(
  # the build
  cmake g++ make pkg-config git ca-certificates
  qt6-base-dev qt6-translations-l10n libgl-dev
  fonts-wqy-microhei
  binutils-mingw-w64-x86-64
  libcli11-dev nlohmann-json3-dev nettle-dev
  # korvane-cli's --db, db and upload: the PostgreSQL client library; the database tier runs
  # the release's own server (initdb, pg_ctl)
  libpq-dev postgresql
  # the station's live page: its HTTP server (Linux only)
  libcpp-httplib-dev
  # the korvane Python package, for the release's own python3, and its tests
  pybind11-dev python3-dev python3-pytest
  # the tests; the fuzzer and the sanitizers take the runtime of the release's default clang
  libgtest-dev libgmock-dev
  clang libclang-rt-dev
  python3
  # the machine's serial ports kept out of the tests' reach: private mount namespaces
  util-linux mount
  # offscreen and a real display: Xvfb, a window manager, keys and clicks, accessibility, pictures
  xvfb xauth x11-utils openbox xdotool dbus at-spi2-core python3-gi gir1.2-atspi-2.0 imagemagick
  # the kernel tier: QEMU, a busybox initramfs with the stock kernel's modules and udev, zstd
  # for the kernel of releases that compress it so
  qemu-system-x86 busybox-static cpio kmod udev zstd
  # the Debian package (CPack needs file) and its checks, korvane-cli's completion among them
  file desktop-file-utils dpkg-dev groff-base man-db lintian bash-completion zsh
  # the Windows build (scripts/windows.sh) and the Wine tier: 64-bit Wine alone, with its own
  # fonts (Tahoma, Marlett); the installer is a 64-bit one, so no i386 packages are needed
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev nsis wine wine64 fonts-wine
  # the installer's case builds the locales it runs Wine in (localedef's sources)
  locales
  # the browser tier: chromium driven by playwright-core (npm, below), firefox-esr's render;
  # the web page, built by emscripten (scripts/web.sh); faketime runs a simulated shift's
  # station clock fast
  chromium firefox-esr nodejs emscripten faketime
)
# npm comes with some builds of nodejs; Debian's own is asked for only where there is none.
command -v npm >/dev/null 2>&1 || packages+=(npm)

# shellcheck source=scripts/packages.sh
source "$here/scripts/packages.sh"
install_missing "${packages[@]}"

# The browser tier's one npm dependency, at the version its lock file pins.
(cd "$here/tests/browser" && npm ci --no-audit --no-fund --loglevel=error >&2)

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
