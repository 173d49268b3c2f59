#!/usr/bin/env bash
# Runs the real program for the program benchmark in a private session: its own D-Bus
# session bus, a throwaway gnome-keyring and HOME, no display. Called inside the
# benchmark's network namespace (only loopback). Writes "pid N" and the time just before
# the program starts (seconds since the epoch) to standard error, then becomes kestrune.
#   program_session.sh KESTRUNE HOME
set -euo pipefail
kestrune=$1 home=$2
mkdir -m 700 -p "$home/run"
export HOME=$home XDG_RUNTIME_DIR=$home/run XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config \
  XDG_CACHE_HOME=$home/cache KESTRUNE_TEST_QUIET=1
unset DISPLAY WAYLAND_DISPLAY
exec dbus-run-session -- bash -c '
  printf "kestrune-bench" | gnome-keyring-daemon --unlock --daemonize --components=secrets >/dev/null
  echo "pid $$" >&2
  echo "start $(date +%s.%N)" >&2
  exec "$0"
' "$kestrune"
