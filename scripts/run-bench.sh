#!/usr/bin/env bash
# Runs every benchmark program of the build folder given, then the idle benchmark.
set -euo pipefail
build=${1:-build}
shopt -s nullglob
for b in "$build"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
# The idle cost of the running program beside KDE Connect's daemon (root only).
echo "== idle"
bash "$(dirname "$0")/../bench/idle.sh" "$build"
