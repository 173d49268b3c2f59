#!/usr/bin/env bash
# What the program costs while nothing happens, side by side with the desktop daemon a
# user already runs: in one run, at the same time, each in a network namespace of its own
# (only loopback) with its own session bus and HOME:
#   kestrune, 1 iPad   headless, one iPad paired and connected (live ticks on), pinging
#                      every 5 s as an iPad does
#   kestrune, no iPad  headless, its iPad paired and gone again
#   kdeconnectd        KDE Connect's daemon, idle
#   floor              the least a Qt program must do for that iPad (idle-floor:
#                      it answers the pings and reads the two /proc files of the
#                      processor and memory widget every 3 s, nothing else)
#   kestrune, desktop  with DESKTOP=1: on Xvfb with a tray host (a StatusNotifierWatcher
#                      stand-in), one iPad connected; also counted: the D-Bus messages
#                      on its session bus while watched (goal: none while nothing changes)
# The iPad stand-ins run on a processor of their own and the programs with their desktop
# services on the others (with more than one processor): a real iPad is another machine.
# A stand-in that runs where the program runs puts a switch to another process between
# each ping and the program's next wake-up, and on a virtual machine such a switch costs
# the woken program several hundred microseconds.
# Each is left to settle, then watched for IDLE_SECONDS (default 120), ROUNDS times
# (default 1; the median is printed). Reported per program: CPU in % of one core (all its
# threads), wake-ups per second (voluntary and involuntary context switches of all its
# threads) and resident memory at the end.
# Goals: kestrune with 1 iPad at most 2x kdeconnectd's CPU, at most 1 wake-up per second
# with no iPad, at most 40 MB resident.
# Needs root (namespaces). Installs the Debian package `kdeconnect` when kdeconnectd is
# missing, and says so.
#   bench/idle.sh [BUILD]
set -euo pipefail
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
here=$(dirname "$self")
stage=${1:-build}

kdeconnectd=/usr/lib/x86_64-linux-gnu/libexec/kdeconnectd

# Tries a command every 0.1 s, at most N times.
poll() { local n=$1; shift; for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done; return 1; }

# --- inside a namespace: one program in a private session; its pid goes to $dir/pid ---
if [ "$stage" = inner ]; then
  what=$2 dir=$3 program=$4
  ip link set lo up
  pids=()
  trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done' EXIT
  trap 'exit 0' TERM
  if [ "$what" != kdeconnect ] && [ "$what" != floor ]; then
    # A loopback-only avahi on a private system bus, as a desktop has one.
    cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/><allow own="*"/><allow send_destination="*"/><allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
    printf '[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n[wide-area]\nenable-wide-area=no\n[publish]\npublish-hinfo=no\npublish-workstation=no\n' \
      >"$dir/avahi-daemon.conf"
    dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile >/dev/null 2>&1 &
    pids+=($!)
    poll 100 test -S "$dir/bus" || { echo "$what: the private system bus did not start" >&2; exit 1; }
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus"
    mkdir -p /run/avahi-daemon
    mount -t tmpfs tmpfs /run/avahi-daemon
    avahi-daemon --no-chroot --no-drop-root --no-rlimits -f "$dir/avahi-daemon.conf" >/dev/null 2>&1 &
    pids+=($!)
  fi
  mkdir -m 700 -p "$dir/home" "$dir/home/run"
  HOME=$dir/home XDG_RUNTIME_DIR=$dir/home/run XDG_DATA_HOME=$dir/home/data XDG_CONFIG_HOME=$dir/home/config \
    XDG_CACHE_HOME=$dir/home/cache dbus-run-session -- bash "$self" session "$what" "$dir" "$program" 2>"$dir/session.log" &
  pids+=($!)
  wait "${pids[-1]}" || true
  exit 0
fi

if [ "$stage" = session ]; then
  what=$2 dir=$3 program=$4
  unset DISPLAY WAYLAND_DISPLAY PULSE_SERVER
  client="" xvfb="" watcher="" monitor="" pid=""
  trap 'kill $client $monitor $pid 2>/dev/null || true; [ -n "$pid" ] && wait "$pid" 2>/dev/null; kill $watcher $xvfb 2>/dev/null || true' EXIT
  trap 'exit 0' TERM
  code_re='^[A-Za-z0-9]{4}(-[A-Za-z0-9]{4}){3}$'
  ipad=""
  [ -n "${IDLE_IPAD_CPUS:-}" ] && ipad="taskset -c $IDLE_IPAD_CPUS"
  # Starts the program (kestrune or the floor); the port it listens on goes to $port.
  start_listener() {
    KESTRUNE_TEST_QUIET=1 "$program" >"$dir/out" 2>"$dir/err" &
    pid=$!
    poll 300 grep -Eq "listening for iPads on port [0-9]+" "$dir/err" || { echo "$what: not listening" >&2; exit 1; }
    port=$(grep -Eo "listening for iPads on port [0-9]+" "$dir/err" | head -1 | grep -Eo '[0-9]+$')
  }
  if [ "$what" = kdeconnect ]; then
    QT_QPA_PLATFORM=offscreen "$program" >"$dir/out" 2>"$dir/err" &
    pid=$!
  elif [ "$what" = floor ]; then
    start_listener
    $ipad python3 "$here/support/idle_ipad.py" 127.0.0.1 "$port" any-code >"$dir/client" 2>&1 &
    client=$!
    poll 300 grep -q paired "$dir/client" || { echo "floor: did not answer: $(cat "$dir/client")" >&2; exit 1; }
  else
    printf "kestrune-bench" | gnome-keyring-daemon --unlock --daemonize --components=secrets >/dev/null
    start_listener
    poll 300 grep -Eq "$code_re" "$dir/out" || { echo "$what: no pairing code was printed" >&2; exit 1; }
    code=$(grep -E "$code_re" "$dir/out" | head -1)
    args=""
    [ "$what" = none ] && args=--leave
    if [ "$what" = desktop ]; then
      # Paired without a display (where the code is printed), then back with its token
      # to the program on a desktop: Xvfb and a tray host (a StatusNotifierWatcher).
      $ipad python3 "$here/support/idle_ipad.py" 127.0.0.1 "$port" "$code" --leave --token "$dir/token" >"$dir/client" 2>&1 ||
        { echo "desktop: did not pair: $(cat "$dir/client")" >&2; exit 1; }
      kill "$pid"
      wait "$pid" || true
      exec 3>"$dir/displayfd"
      Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 &
      xvfb=$!
      exec 3>&-
      poll 100 test -s "$dir/displayfd" || { echo "desktop: Xvfb did not start" >&2; exit 1; }
      export DISPLAY=:$(cat "$dir/displayfd")
      watcher=$(bash "$here/../tests/cli/support/tray_check.sh" start | grep -Eo 'watcher pid [0-9]+' | grep -Eo '[0-9]+')
      start_listener
      poll 300 grep -q "tray found" "$dir/err" || { echo "desktop: no tray" >&2; exit 1; }
      args="--token $dir/token"
    fi
    $ipad python3 "$here/support/idle_ipad.py" 127.0.0.1 "$port" "$code" $args >"$dir/client" 2>&1 &
    client=$!
    poll 300 grep -q paired "$dir/client" || { echo "$what: did not pair: $(cat "$dir/client")" >&2; exit 1; }
    if [ "$what" = desktop ]; then
      # Everything said on the program's session bus, with times, from now on.
      dbus-monitor --session >"$dir/monitor" 2>/dev/null &
      monitor=$!
    fi
  fi
  echo "$pid" >"$dir/pid"
  echo ready >"$dir/ready"
  wait "$pid" || true
  exit 0
fi

# --- outside: start the three, measure them together ---
build=$stage
kestrune=$(cd "$build" && pwd)/kestrune
seconds=${IDLE_SECONDS:-120}
rounds=${ROUNDS:-1}
# DESKTOP=1 adds kestrune on a desktop (Xvfb and a tray host, one iPad), and counts the
# D-Bus messages on its session bus while it is watched.
desktop=${DESKTOP:-}
floor=$(cd "$build" && pwd)/idle-floor
programs="ipad none kdeconnect${desktop:+ desktop}"
why=""
[ "$(id -u)" -eq 0 ] || why="not running as root"
[ -x "$kestrune" ] || why="$kestrune is missing"
for tool in unshare taskset ip dbus-daemon dbus-run-session avahi-daemon gnome-keyring-daemon python3 ${desktop:+Xvfb dbus-monitor gdbus}; do
  command -v "$tool" >/dev/null || why="$tool is missing"
done
if [ -z "$why" ] && [ ! -x "$kdeconnectd" ]; then
  echo "installing the Debian package kdeconnect (for kdeconnectd, the idle peer)"
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends kdeconnect >/dev/null 2>&1 ||
    why="kdeconnect could not be installed"
fi
[ -z "$why" ] && ! unshare --net --mount --propagation private true 2>/dev/null && why="no network namespaces"
if [ -n "$why" ]; then echo "idle: skipped: $why"; exit 0; fi
if [ -x "$floor" ]; then programs="$programs floor"; else echo "idle: no floor ($floor is missing)"; fi

# The last processor this script may use is the iPads'; the programs get the rest.
cpus=$(python3 -c 'import os; print(" ".join(map(str, sorted(os.sched_getaffinity(0)))))')
programs_on=""
if [ "$(wc -w <<<"$cpus")" -gt 1 ]; then
  export IDLE_IPAD_CPUS=${cpus##* }
  programs_on="taskset -c $(tr ' ' ',' <<<"${cpus% *}")"
fi

top=$(mktemp -d /tmp/kestrune-idle.XXXXXX)
runners=()
# The programs end first (each ends its session); then the namespaces' own daemons.
stop() {
  for f in "$top"/*/pid; do
    if [ -s "$f" ]; then kill "$(cat "$f")" 2>/dev/null || true; fi
    rm -f "$f"
  done
  for r in "${runners[@]}"; do wait "$r" 2>/dev/null || true; done
  runners=()
}
cleanup() {
  stop
  rm -rf "$top" 2>/dev/null || { sleep 1; rm -rf "$top" 2>/dev/null; } || true
}
trap cleanup EXIT

for round in $(seq "$rounds"); do
  runners=()
  for what in $programs; do
    dir=$top/$round-$what
    mkdir -p "$dir"
    program=$kestrune
    [ "$what" = kdeconnect ] && program=$kdeconnectd
    [ "$what" = floor ] && program=$floor
    $programs_on unshare --net --mount --propagation private bash "$self" inner "$what" "$dir" "$program" &
    runners+=($!)
  done
  for what in $programs; do
    poll 600 test -s "$top/$round-$what/ready" || { echo "idle: $what did not start" >&2; cat "$top/$round-$what"/err >&2 || true; exit 1; }
  done
  from=$(date +%s.%N)
  named=(
    "kestrune, 1 iPad=$(cat "$top/$round-ipad/pid")"
    "kestrune, no iPad=$(cat "$top/$round-none/pid")"
    "kdeconnectd=$(cat "$top/$round-kdeconnect/pid")"
  )
  [ -n "$desktop" ] && named+=("kestrune, desktop=$(cat "$top/$round-desktop/pid")")
  [ -x "$floor" ] && named+=("floor, 1 iPad=$(cat "$top/$round-floor/pid")")
  python3 "$here/support/idle_measure.py" "$seconds" "${named[@]}" | tee "$top/round-$round.txt"
  if [ -n "$desktop" ]; then
    # The messages on its session bus while it was watched (after the same settling).
    python3 - "$top/$round-desktop/monitor" "$from" <<'COUNT'
import re, sys
settled = float(sys.argv[2]) + 15
times = [float(t) for t in re.findall(r"^(?:signal|method call|method return|error) time=([0-9.]+)", open(sys.argv[1]).read(), re.M)]
print(f"kestrune, desktop: {sum(t >= settled for t in times)} D-Bus messages on its session bus while watched")
COUNT
  fi
  # The iPad must still be connected at the end, or the figure is not the one wanted.
  for what in ipad ${desktop:+desktop} $([ -x "$floor" ] && echo floor); do
    grep -q "gone" "$top/$round-$what/client" && { echo "idle: the iPad of $what was disconnected during the round" >&2; exit 1; }
  done
  stop
done
if [ "$rounds" -gt 1 ]; then
  echo "median of $rounds rounds:"
  python3 "$here/support/idle_measure.py" --median "$top"/round-*.txt
fi
