#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page and korvane-cli, then times the page's download in Debian's chromium on
# a real Web Serial port against the line's limit, beside korvane-cli's, both against
# korvane-devsim pacing 19200 baud (bench/web/web_bench.js). The figures go to standard output,
# the progress of the runs to standard error; about 40 s with the default of 5 runs of each.
# Usage: scripts/web-bench.sh [--build DIR] [--runs N]    (default build dir: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: scripts/web-bench.sh [--build DIR] [--runs N]" >&2; exit 64 ;;
  esac
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target korvane-cli korvane-devsim -j "$(nproc)" >/dev/null
page=$("$here/scripts/web.sh" "$build/web-page" 2>/dev/null | tail -n 1)
exec python3 "$here/tests/browser/web_serial_port.py" --devsim "$build/bin/korvane-devsim" \
  --devsim-arg=--pace -- node "$here/bench/web/web_bench.js" "$page" "$build/bin/korvane-cli" \
  "$build/bin/korvane-devsim" "$here/samples/demo.bin" "$runs"
