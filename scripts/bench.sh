#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the download benchmark and runs it; the figures go to standard output, the progress of
# the runs to standard error. It takes about a minute with the default of 5 runs of each kind.
# Usage: scripts/bench.sh [--build DIR] [--runs N]    (default build dir: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
if [ "${1:-}" = "--build" ]; then
  build=$2
  shift 2
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target korvane-bench -j "$(nproc)" >/dev/null
exec "$build/bin/korvane-bench" "$@"
