#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tests that run without Qt (the protocol, the serial line and the COM port API on it, port
# discovery, korvane-cli, the simulator) once more under ThreadSanitizer, in a build directory
# of their own that builds only those targets: any data race, or locks taken in an order that
# can deadlock, fails it. The fuzzers are left out.
# Usage: scripts/test-tsan.sh [build-dir]    (default: build-tsan)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-tsan}

# Also in force while building: test discovery runs the test programs.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

areas="protocol;serial;platform/serial_line;platform/win32/comm;platform/win32/devices"
areas+=";platform/serial_ports;cli;cli/link;cli/image;cli/run;cli/station;cli/ports;tools/devsim"
areas+=";cli/database;database"
targets=(protocol_tests serial_tests serial_line_tests win32_comm_tests win32_devices_tests
  serial_ports_tests cli_tests cli_image_tests cli_run_tests cli_station_tests cli_ports_tests
  devsim_tests cli_database_tests database_tests)
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=thread \
  -DKORVANE_TEST_AREAS="$areas" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
cd "$build"
ctest --output-on-failure -j "$(nproc)" -LE 'fuzz|packaging'
