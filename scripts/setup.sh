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
  libcli11-dev nlohmann-json3-dev
  # the tests; the fuzzer and the sanitizers take the runtime of the release's default clang
  libgtest-dev libgmock-dev
  clang libclang-rt-dev
  python3
  # offscreen and a real display: Xvfb, a window manager, keys and clicks, accessibility, pictures
  xvfb xauth x11-utils openbox xdotool dbus at-spi2-core python3-gi gir1.2-atspi-2.0 imagemagick
  # the kernel tier: QEMU, a busybox initramfs with the stock kernel's modules and udev
  qemu-system-x86 busybox-static cpio kmod udev
  # the Debian package (CPack needs file) and its checks
  file desktop-file-utils dpkg-dev groff-base man-db lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
