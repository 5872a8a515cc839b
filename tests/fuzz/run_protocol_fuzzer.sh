#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the protocol fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it for a bounded time on a scratch copy of the seed corpus, so that the inputs
# libFuzzer adds never land in the source tree.
# Usage: run_protocol_fuzzer.sh <source-root> <work-dir> [seconds]
set -euo pipefail

src=${1:?source root}
work=${2:?work directory}
seconds=${3:-30}

cxx=${KORVANE_FUZZ_CXX:-}
if [ -z "$cxx" ]; then
  for candidate in clang++ clang++-14; do
    if command -v "$candidate" >/dev/null 2>&1; then
      cxx=$candidate
      break
    fi
  done
fi
if [ -z "$cxx" ]; then
  echo "FAIL: clang++ not found; the fuzz run needs clang and libclang-rt-14-dev (scripts/setup.sh installs them)" >&2
  exit 1
fi

mkdir -p "$work"
fuzzer=$work/protocol_fuzzer
"$cxx" -std=c++17 -g -O1 -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$src" -I "$src/platform/win32/api" \
  "$src/tests/fuzz/protocol_fuzzer.cpp" \
  "$src/protocol/LoaderFrame.cpp" "$src/protocol/LoaderProtocol.cpp" \
  -o "$fuzzer"

corpus=$(mktemp -d "$work/corpus.XXXXXX")
trap 'rm -rf "$corpus"' EXIT
cp "$src"/tests/fuzz/corpus/* "$corpus"/

# Crash inputs are kept in the work directory, for a rerun: protocol_fuzzer <file>.
"$fuzzer" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
  -artifact_prefix="$work/" "$corpus"
