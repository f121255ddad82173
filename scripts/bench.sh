#!/usr/bin/env bash
# Builds the optimised tree and runs every benchmark program (each folder of
# bench/ holds one).
# Figures and their targets are kept in docs/performance.md.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
for b in build/default/bench/*/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done
