#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets everything up, builds and runs every test, then runs the suite once more under the address,
# undefined-behaviour and leak sanitizers (scripts/test-asan.sh) in <build-dir>-asan. No display
# needed: Qt runs offscreen.
# Usage: scripts/test.sh [build-dir]    (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
"$here/scripts/setup.sh" "$build"
(
  export QT_QPA_PLATFORM=offscreen
  # The face's trace channel is on for the whole run; every test fails on a line of it.
  export KORVANE_TRACE=fixme
  cd "$build"
  ctest --output-on-failure -j "$(nproc)"
)
"$here/scripts/test-asan.sh" "$build-asan"
