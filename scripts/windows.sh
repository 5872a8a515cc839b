#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Korvane for Windows from the same sources: a statically linked korvane.exe made with
# Debian's mingw-w64 against its real Win32 headers and libraries, and the installer made with
# NSIS. Installs what is missing (Debian packages, with sudo when not root); Wine comes along, to
# run the result. The last line printed is the path of korvane.exe.
# Usage: scripts/windows.sh [build-dir]    (default: build-windows)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-windows}

# shellcheck source=scripts/packages.sh
source "$here/scripts/packages.sh"
install_missing cmake make ca-certificates \
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 nsis \
  wine wine64 fonts-wine fonts-wqy-microhei

cmake -S "$here" -B "$build" --toolchain "$here/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >&2
echo "installer: $build/bin/korvane-$(sed -n 's/^project(korvane VERSION \([0-9.]*\).*/\1/p' \
  "$here/CMakeLists.txt")-setup.exe" >&2
echo "$build/bin/korvane.exe"
