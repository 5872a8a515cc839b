#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page: the engine in WebAssembly by Debian's emscripten, with the page around
# it, into <build-dir>/page, a static folder any web server can host (over https, or on
# localhost). Prints the folder last.
# Usage: scripts/web.sh [build-dir]    (default: build-web)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "${1:-$here/build-web}" && cd "${1:-$here/build-web}" && pwd)

# shellcheck source=scripts/packages.sh
source "$here/scripts/packages.sh"
install_missing emscripten cmake make

# Debian's system libraries for emscripten come built, in its own cache, which it keeps frozen.
# Its JavaScript optimizer needs Debian's acorn, which a node of another build does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >&2
echo "$build/page"
