#!/usr/bin/env bash
# Runs the program's own self-check from the build folder given; it prints exactly
# "self-check ok" when every check passed.
set -euo pipefail
build=${1:-build}
echo "Running kestrune --self-check ($build)"
out=$("$build"/kestrune --self-check)
[ "$out" = "self-check ok" ] || { echo "self-check printed: $out"; exit 1; }
echo "$out"
