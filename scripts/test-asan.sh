#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The test suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer, leak
# detection on, in a build directory of its own: any leak, bad access or undefined behaviour
# fails it. The fuzzer (sanitized already), the package build, the Wine tier (Windows code,
# built without the sanitizers) and the kernel tier (the same code meets the same drivers there;
# a second guest run would double its cost) are left out.
# Usage: scripts/test-asan.sh [build-dir]    (default: build-asan)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-asan}

# Also in force while building: test discovery runs the test programs.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/leaks.supp"
export QT_QPA_PLATFORM=offscreen
# The face's trace channel, on for the whole run as in scripts/test.sh.
export KORVANE_TRACE=fixme

# -O1 -g1: what the sanitizers' reports need (every frame, inlined ones too, with file and line)
# at half the compile time of -O2 -g; optimising less hides no bad access, and the checks of
# undefined behaviour go in before any optimisation. The benchmark programs are not built here.
opt="-O1 -g1 -DNDEBUG"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt" \
  -DKORVANE_SANITIZE=address,undefined -DKORVANE_WINE_TIER=OFF -DKORVANE_BUILD_BENCHMARKS=OFF \
  >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)" -LE 'fuzz|packaging|kernel|wine|browser'
