#!/usr/bin/env bash
# Fails when a test program holds a suite that ctest does not run.
# Usage: suites-covered.sh TEST_PROGRAM "SUITE SUITE …"
set -euo pipefail
program=$1
registered=" $2 "
missing=()
# Suite lines of --gtest_list_tests end with "."; a parameterised one reads Prefix/Suite.
while IFS= read -r line; do
  [[ $line =~ ^([A-Za-z0-9_/]+)\.$ ]] || continue
  suite=${BASH_REMATCH[1]##*/}
  [[ $registered == *" $suite "* ]] || missing+=("${BASH_REMATCH[1]}")
done < <(QT_QPA_PLATFORM=offscreen "$program" --gtest_list_tests)
if [ ${#missing[@]} -gt 0 ]; then
  echo "suites no ctest test runs: ${missing[*]}"
  exit 1
fi
