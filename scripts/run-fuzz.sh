#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time with a bounded memory limit.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-20}
shopt -s nullglob
for f in "$build"/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name for ${seconds}s"
  "$f" -max_total_time="$seconds" -rss_limit_mb=1024 -max_len=65536 -print_final_stats=0 "$corpus" 2>"$build/$name.log" \
    || { tail -50 "$build/$name.log"; exit 1; }
done
