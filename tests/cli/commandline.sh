#!/usr/bin/env bash
# The command line as a new user tries it: --help and --version print and end with 0
# without starting anything (no data folder, no log); an unknown option ends with 2 and
# the usage on standard error; every line on standard error starts "Kestrune: "; the
# self-check keeps the log of a failure it expects to itself; the screenshot mode starts
# neither the calendar service nor the sound server and lets no Qt warning through bare.
set -euo pipefail
work=$(mktemp -d /tmp/kestrune-cmdline.XXXXXX)
trap 'rm -rf "$work" 2>/dev/null || true' EXIT
fail() { echo "FAIL: $*"; for f in out err; do [ -e "$work/$f" ] && { echo "--- $f"; cat "$work/$f"; }; done; exit 1; }
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config XDG_RUNTIME_DIR=$work/home/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
run() { status=0; timeout 60 "$KESTRUNE" "$@" >"$work/out" 2>"$work/err" || status=$?; }
prefixed() { ! grep -qv '^Kestrune: ' "$work/err"; }

for flag in --help -h; do
  run $flag
  [ "$status" = 0 ] || fail "$flag ended with $status"
  grep -q '^Usage: kestrune \[options\]' "$work/out" || fail "$flag printed no usage"
  grep -q -- '--render-deck-window PREFIX' "$work/out" || fail "$flag does not name --render-deck-window"
  [ ! -s "$work/err" ] || fail "$flag wrote to standard error"
done
run --version
[ "$status" = 0 ] || fail "--version ended with $status"
grep -Eq '^Kestrune [0-9]+(\.[0-9]+)*$' "$work/out" || fail "--version printed: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "--version wrote to standard error"
# Nothing started: not even the data folder or the settings were made.
[ ! -e "$XDG_DATA_HOME" ] && [ ! -e "$XDG_CONFIG_HOME" ] || fail "--help or --version touched the data folder"

for bad in --bogus -x --help=1; do
  run $bad
  [ "$status" = 2 ] || fail "$bad ended with $status"
  [ ! -s "$work/out" ] || fail "$bad printed on standard output"
  grep -q '^Kestrune: usage: kestrune ' "$work/err" || fail "$bad: no usage on standard error"
  prefixed || fail "$bad: a line on standard error without the prefix"
done
[ ! -e "$XDG_DATA_HOME" ] || fail "an unknown option started the program"

# The self-check: its expected failure stays out of the log.
run --self-check
[ "$status" = 0 ] || fail "the self-check ended with $status"
! grep -q 'could not move' "$work/err" || fail "the self-check logged the failure it expects"
prefixed || fail "the self-check wrote a line without the prefix"

# The screenshot mode in a session bus of its own, where the calendar service could be
# started on demand: it is not, the sound server is not looked for, and every line on
# standard error is the program's.
if command -v dbus-run-session >/dev/null; then
  mkdir "$work/shots"
  status=0
  DISPLAY=:999 timeout 120 dbus-run-session -- bash -c '"$0" --render-deck-window "$1/shots/s" >"$1/out" 2>"$1/err"
    gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.ListNames >"$1/names"' \
    "$KESTRUNE" "$work" || status=$?
  [ "$status" = 0 ] || fail "the screenshot mode ended with $status"
  [ "$(ls "$work/shots" | wc -l)" = 8 ] || fail "the screenshot mode wrote: $(ls "$work/shots")"
  ! grep -q 'evolution' "$work/names" || fail "the screenshot mode started the calendar service: $(cat "$work/names")"
  # dbus-daemon's own lines about activations are the bus's, not the program's.
  grep -v '^dbus-daemon\[' "$work/err" >"$work/err.own" || true
  mv "$work/err.own" "$work/err"
  ! grep -qi 'sound server' "$work/err" || fail "the screenshot mode looked for the sound server"
  ! grep -q 'Negative sizes' "$work/err" || fail "a label was given a negative size"
  prefixed || fail "the screenshot mode wrote a line without the prefix"
fi
echo "ok: --help, --version, unknown options, prefixed log, quiet self-check and screenshot mode"
