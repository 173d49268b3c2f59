#!/usr/bin/env bash
# Builds the tests with sanitizers and runs them:
#   address  every test under AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer
#   thread   the threaded parts (serial queues, background work, the macro runner, the
#            hand-off to the main thread, the services, the server end to end through
#            the test host over its test backends) under ThreadSanitizer
# Usage: run-sanitized-tests.sh address|thread [BUILD_FOLDER]
# The sanitizer builds use clang, so the tree is also held to clang's warnings. Their
# reports, from the test programs and from every program those start, are written to
# files; any report fails the run.
set -euo pipefail
kind=${1:?address or thread}
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}

case "$kind" in
  address)
    build=${2:-build-asan}
    sanitize=address,undefined
    scale=4
    targets=()
    filter=()
    more=()
    ;;
  thread)
    build=${2:-build-tsan}
    sanitize=thread
    scale=6
    targets=(test_actions test_services test_server test_platform kestrune-testhost)
    # The end-to-end tests over the real desktop backends are left out: their threads
    # meet inside Qt D-Bus, Qt Network and GLib, whose locks ThreadSanitizer cannot see
    # (those libraries are not built for it), so it would report the libraries' own
    # hand-offs. They run under AddressSanitizer; the server and the services run here
    # over the test backends.
    filter=(-L '^(actions|services|server)$' -E '^(Real[A-Za-z]*Test|DataSources[A-Za-z]*Test|WeatherRefusalTest)$')
    # Of the platform, the hand-off between worker threads and the main thread.
    more=(-L '^platform$' -R '^MainThreadTest$')
    ;;
  *) echo "unknown sanitizer kind: $kind" >&2; exit 2 ;;
esac

config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_SANITIZE="$sanitize" -DKESTRUNE_WERROR=ON
        -DCMAKE_UNITY_BUILD=ON -DKESTRUNE_TEST_PCH=ON)
# The generator and the compilers are chosen once, when the folder is made.
[ -e "$build/CMakeCache.txt" ] || config+=(-G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
if command -v ccache >/dev/null; then
  config+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
cmake -S "$here" -B "$build" "${config[@]}" >/dev/null
cmake --build "$build" -j"$jobs" ${targets[@]+--target "${targets[@]}"}

# Reports and the suppression lists live outside both trees, so a test that hides them
# (the install test) still reaches them.
work=$(mktemp -d /tmp/kestrune-sanitizers.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$here"/scripts/sanitizers/*.supp "$work/"
supp=$work
reports=$work/reports
mkdir -p "$reports"
# intercept_tls_get_addr=0: clang 14's runtime misreads the dynamic thread-local blocks
# that glibc 2.36 hands out (a block "at 0x870" spanning 32 GiB), and LeakSanitizer's
# end-of-process check then crashes in its tracer thread while scanning it. Left
# uncounted, those blocks are still found through glibc's own block table, which the
# check reaches from each thread's static TLS, so no leak goes unseen or is invented.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0:log_exe_name=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp:log_exe_name=1:log_path=$reports/ubsan"
export TSAN_OPTIONS="suppressions=$supp/tsan.supp:second_deadlock_stack=1:history_size=4:log_path=$reports/tsan"

# The tests' deadlines for events grow with the sanitizer's slowdown (a value given by the
# caller, for a slower machine, is kept).
export KESTRUNE_TEST_TIME_SCALE=${KESTRUNE_TEST_TIME_SCALE:-$scale}

echo "== tests under $sanitize ($build)"
status=0
bash "$here/scripts/run-tests.sh" "$build" ${filter[@]+"${filter[@]}"} || status=$?
[ ${#more[@]} -eq 0 ] || bash "$here/scripts/run-tests.sh" "$build" "${more[@]}" || status=$?

# Every report is printed whole (CI's log is all that is left of a run) and kept in the
# build folder for a look after the run.
shopt -s nullglob
findings=("$reports"/*)
rm -rf "$build/sanitizer-reports"
if [ ${#findings[@]} -gt 0 ]; then
  echo "== sanitizer reports (${#findings[@]}):"
  for f in "${findings[@]}"; do echo "-- $(basename "$f")"; cat "$f"; done
  cp -r "$reports" "$build/sanitizer-reports"
  echo "== the reports are kept in $build/sanitizer-reports"
  status=1
fi
exit $status
