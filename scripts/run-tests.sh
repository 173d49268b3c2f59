#!/usr/bin/env bash
# Runs every test of the build folder given, then the program's own self-check. Further
# arguments go to ctest (a sanitizer build runs a chosen part: -R PATTERN).
set -euo pipefail
build=${1:-build}
shift || true
here=$(cd "$(dirname "$0")/.." && pwd)

# Services that tests need are started by the scripts in scripts/services/, each of
# which exports what its tests look for and registers its own clean-up.
cleanup=()
trap 'for c in "${cleanup[@]}"; do eval "$c" || true; done' EXIT
for svc in "$here"/scripts/services/*.sh; do
  [ -e "$svc" ] || continue
  # shellcheck disable=SC1090
  source "$svc"
done

export QT_QPA_PLATFORM=offscreen
export KESTRUNE_TEST_QUIET=1
# A test is one suite of cases in one process; the time limit only ends a hung one.
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 1800 "$@"

# A chosen part of the tests (ctest arguments given) ends here.
[ $# -eq 0 ] || exit 0
bash "$here/scripts/run-self-check.sh" "$build"
