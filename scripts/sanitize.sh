#!/usr/bin/env bash
# Builds and runs every test under address + undefined-behaviour sanitizers, then
# runs each libFuzzer target for a bounded number of inputs. Leak checking is on
# (the default); a test binary that must run without it says so in its own
# __asan_default_options.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j "$jobs"

if [ -d fuzz ]; then
  cmake --preset fuzz >/dev/null
  targets=()
  for src in fuzz/*_fuzz.cpp; do targets+=(--target "$(basename "$src" .cpp)"); done
  cmake --build --preset fuzz -j "$jobs" "${targets[@]}"
  for f in build/fuzz/fuzz/*_fuzz; do
    [ -x "$f" ] || continue
    corpus="fuzz/corpus/$(basename "$f" _fuzz)"
    mkdir -p "build/fuzz/corpus-$(basename "$f")"
    echo "fuzzing $(basename "$f")"
    "$f" -runs=20000 -max_len=262144 "build/fuzz/corpus-$(basename "$f")" "$corpus"
  done
fi
