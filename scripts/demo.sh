#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets everything up, then starts Korvane with COM 1 on a simulated device: a pseudo-terminal
# whose other end is korvane-devsim, which plays the chip's boot loader.
# Usage: scripts/demo.sh [build-dir]    (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo.sh: Korvane is a desktop program and needs a display;" \
       "neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  exit 1
fi

"$here/scripts/setup.sh" "$build"
if [ ! -x "$build/bin/korvane" ] || [ ! -x "$build/bin/korvane-devsim" ]; then
  echo "demo.sh: $build/bin lacks korvane or korvane-devsim; the build did not make them." >&2
  exit 1
fi

work=$(mktemp -d)
devsim_pid=""
stop_simulator() {
  if [ -n "$devsim_pid" ]; then
    kill "$devsim_pid" 2>/dev/null || true
    wait "$devsim_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_simulator EXIT
trap 'exit 130' INT TERM

# --serve: the user may download as often as they like; each run is checked and summed up here.
"$build/bin/korvane-devsim" --serve --link "$work/com1" >/dev/null &
devsim_pid=$!
for _ in $(seq 100); do
  [ -L "$work/com1" ] && break
  kill -0 "$devsim_pid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -L "$work/com1" ]; then
  echo "demo.sh: the device simulator did not start." >&2
  exit 1
fi

export KORVANE_COM1="$work/com1"
echo "COM 1 is a simulated device. Press 添加文件 and choose samples/demo.bin, then press 开始下载."
echo "The simulator reports each download below; close Korvane to end the demo."
"$build/bin/korvane"
