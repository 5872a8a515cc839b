#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds one fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it for a bounded time on a scratch copy of its seed corpus, so that the inputs
# libFuzzer adds never land in the source tree.
# Usage: run_fuzzer.sh <source-root> <work-dir> <seconds> <max-len> <name> <corpus-dir> <source>...
#   <name>.cpp in tests/fuzz is the target; the sources (relative to the root) are what it tests;
#   inputs grow to <max-len> bytes.
set -euo pipefail

src=${1:?source root}
work=${2:?work directory}
seconds=${3:?seconds}
max_len=${4:?largest input}
name=${5:?fuzz target name}
seeds=${6:?seed corpus}
shift 6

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
  echo "FAIL: clang++ not found; the fuzz run needs clang and libclang-rt-dev (scripts/setup.sh installs them)" >&2
  exit 1
fi

mkdir -p "$work"
fuzzer=$work/$name
sources=()
for source in "$@"; do
  sources+=("$src/$source")
done
"$cxx" -std=c++17 -g -O1 -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$src" -I "$src/platform/win32/api" \
  "$src/tests/fuzz/$name.cpp" "${sources[@]}" \
  -o "$fuzzer"

corpus=$(mktemp -d "$work/corpus.XXXXXX")
trap 'rm -rf "$corpus"' EXIT
cp "$src/$seeds"/* "$corpus"/

# Crash inputs are kept in the work directory, for a rerun: <name> <file>.
"$fuzzer" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$work/" "$corpus"
