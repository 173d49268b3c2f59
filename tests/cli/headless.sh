#!/usr/bin/env bash
# The program without any display, in a network namespace of its own that has only the
# loopback interface: it serves, advertises itself through a loopback-only avahi-daemon,
# prints the pairing window (QR code in half blocks, code, status) on standard output,
# pairs an iPad client with the printed code, and ends with status 0 on SIGTERM, its
# advertisement withdrawn. The keyring is a throwaway gnome-keyring in a private session.
set -euo pipefail
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
support=$(dirname "$self")/support
stage=${1:-outer}

fail() { echo "FAIL: $*"; [ -n "${dir:-}" ] && { echo "--- stdout"; cat "$dir/out" 2>/dev/null; echo "--- stderr"; cat "$dir/err" 2>/dev/null; }; exit 1; }

# Polls a condition for up to $1 tenths of a second.
# Tries a command every 0.1 s, at most N times (more in the slower sanitizer runs).
poll() { local n=$(($1 * ${KESTRUNE_TEST_TIME_SCALE:-1})); shift; for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done; return 1; }

if [ "$stage" = outer ]; then
  why=""
  [ "$(id -u)" -eq 0 ] || why="not running as root"
  for tool in unshare ip ss dbus-daemon dbus-run-session avahi-daemon avahi-browse gnome-keyring-daemon zbarimg python3; do
    command -v "$tool" >/dev/null || why="$tool is missing"
  done
  [ -z "$why" ] && ! unshare --net --mount --propagation private true 2>/dev/null && why="no network namespaces"
  if [ -n "$why" ]; then echo "skipped: $why"; exit 0; fi
  dir=$(mktemp -d /tmp/kestrune-headless.XXXXXX)
  # A daemon of the private session may still be leaving files as it goes: try again, and
  # never let the clean-up decide the result (errexit applies inside traps too).
  trap 'rm -rf "$dir" 2>/dev/null || { sleep 1; rm -rf "$dir" 2>/dev/null; } || true' EXIT
  unshare --net --mount --propagation private bash "$self" inner "$dir"
  exit $?
fi

dir=$2
if [ "$stage" = inner ]; then
  # Only loopback exists in this namespace: nothing can leave the machine.
  ip link set lo up
  pids=()
  trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done' EXIT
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
  cat >"$dir/avahi-daemon.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF
  dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile >"$dir/bus.log" 2>&1 &
  pids+=($!)
  poll 50 test -S "$dir/bus" || fail "the private system bus did not start"
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus"
  # The pid file goes to a private /run/avahi-daemon (this mount namespace only).
  mkdir -p /run/avahi-daemon
  mount -t tmpfs tmpfs /run/avahi-daemon
  avahi-daemon --no-chroot --no-drop-root --no-rlimits -f "$dir/avahi-daemon.conf" >"$dir/avahi.log" 2>&1 &
  pids+=($!)
  poll 100 dbus-send --system --print-reply --dest=org.freedesktop.Avahi / org.freedesktop.Avahi.Server.GetState \
    >/dev/null 2>&1 || fail "avahi-daemon did not start: $(cat "$dir/avahi.log")"
  mkdir -m 700 -p "$dir/home" "$dir/home/run"
  HOME=$dir/home XDG_RUNTIME_DIR=$dir/home/run XDG_DATA_HOME=$dir/home/data XDG_CONFIG_HOME=$dir/home/config \
    XDG_CACHE_HOME=$dir/home/cache dbus-run-session -- bash "$self" session "$dir"
  exit $?
fi

# stage session: a private session bus with a fresh keyring.
printf "kestrune-test" | gnome-keyring-daemon --unlock --daemonize --components=secrets >/dev/null
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
# Started with a low soft limit of open files, it raises it to the hard limit.
hard_files=$(ulimit -Hn)
[ "$hard_files" = unlimited ] || [ "$hard_files" -le 256 ] || ulimit -Sn 256
"$KESTRUNE" >"$dir/out" 2>"$dir/err" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

code_re='^[A-Za-z0-9]{4}(-[A-Za-z0-9]{4}){3}$'
poll 200 grep -Eq "$code_re" "$dir/out" || fail "no pairing code was printed"
read -r soft_files hard_files_seen < <(awk '/^Max open files/ {print $4, $5}' "/proc/$pid/limits")
[ "$soft_files" = "$hard_files_seen" ] || fail "the soft limit of open files stayed at $soft_files (hard $hard_files_seen)"
code=$(grep -E "$code_re" "$dir/out" | head -1)
grep -Fq "The code is valid for 5:00. It works once, so don't share it." "$dir/out" || fail "no countdown text"
grep -Fq "Use Kestrune only on a network you trust." "$dir/out" || fail "no footer"

# The printed QR code, turned back into an image, holds the payload.
python3 - "$dir/out" "$dir/qr.txt" <<'PY'
import sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
start = lines.index("Scan this with Kestrune on your iPad") + 2
end = lines.index("", start)
open(sys.argv[2], "w", encoding="utf-8").write("\n".join(lines[start:end]) + "\n")
PY
python3 "$support/halfblocks_to_pgm.py" "$dir/qr.txt" "$dir/qr.pgm"
payload=$(zbarimg --raw -q "$dir/qr.pgm") || fail "zbarimg found no QR code"
[ "$payload" = "kestrune-pair:${code//-/}" ] || fail "the QR code holds '$payload'"

# Found on the network as an iPad finds it; the port is all it learns.
browse() { avahi-browse -rpt _kestrune._tcp 2>/dev/null | grep '^=' | head -1; }
found() { [ -n "$(browse)" ]; }
poll 100 found || fail "the service was not advertised"
port=$(browse | cut -d';' -f9)
ss -ltnpH "sport = :$port" | grep -q "pid=$pid," || fail "kestrune does not listen on port $port"
# Every interface, IPv4 and IPv6: one dual-stack socket on the any-address.
ss -ltnH "sport = :$port" | grep -Eq '(\*|\[::\]):'"$port" || fail "not listening on every interface"

python3 "$support/ipad_client.py" 127.0.0.1 "$port" "$code" "Test iPad" paired deck >"$dir/client" ||
  fail "the client did not get paired and deck: $(cat "$dir/client")"
poll 50 grep -Fq "✓ “Test iPad” is paired." "$dir/out" || fail "the paired text was not printed"

# The log never holds the code, in either form.
! grep -Fq "$code" "$dir/err" || fail "the log holds the pairing code"
! grep -Fq "${code//-/}" "$dir/err" || fail "the log holds the pairing code"

# A second start hands over to the running one and ends.
timeout 20 "$KESTRUNE" >"$dir/out2" 2>"$dir/err2" || fail "a second start ended with status $?"
grep -q "running already" "$dir/err2" || fail "the second start did not say it hands over"
[ ! -s "$dir/out2" ] || fail "the second start printed a pairing window"
poll 50 grep -q "asked to open the Settings window" "$dir/err" || fail "the running one was not asked"
# Without a display the running one answers with a new code (the old one may have expired).
new_code() { [ "$(grep -Ec "$code_re" "$dir/out")" -ge 2 ]; }
poll 50 new_code || fail "no new pairing code was printed"
[ "$(grep -E "$code_re" "$dir/out" | tail -1)" != "$code" ] || fail "the new code is the old one"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || fail "SIGTERM ended it with status $status"
gone() { [ -z "$(browse)" ]; }
poll 50 gone || fail "the advertisement stayed after the program ended"

# A deck.json that does not load is said on the terminal as the menu would say it, and
# logged.
cp "$XDG_DATA_HOME/Kestrune/deck.json" "$dir/deck.good"
echo '{"pages": [' >"$XDG_DATA_HOME/Kestrune/deck.json"
"$KESTRUNE" >"$dir/out" 2>"$dir/err" &
pid=$!
poll 200 grep -q '^deck.json error: ' "$dir/out" || fail "the deck error was not printed"
grep -q '^Kestrune: deck.json error: ' "$dir/err" || fail "the deck error was not logged"
kill -TERM "$pid"; wait "$pid" || fail "SIGTERM ended it with status $?"
cp "$dir/deck.good" "$XDG_DATA_HOME/Kestrune/deck.json"

# No keyring at all (a session bus that can start none): the right code is refused, and
# the terminal says why and how to start one.
cat >"$dir/bare-session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$dir/bare-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
dbus-daemon --config-file="$dir/bare-session.conf" --nofork --nopidfile >/dev/null 2>&1 &
bare=$!
trap 'kill "$pid" "$bare" 2>/dev/null || true' EXIT
poll 50 test -S "$dir/bare-bus" || fail "the bare session bus did not start"
# A fresh data folder: nothing paired, so the program shows a code at once.
DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bare-bus" XDG_DATA_HOME=$dir/bare/data XDG_CONFIG_HOME=$dir/bare/config \
  "$KESTRUNE" >"$dir/out" 2>"$dir/err" &
pid=$!
poll 200 grep -Eq "$code_re" "$dir/out" || fail "no pairing code without a keyring"
code=$(grep -E "$code_re" "$dir/out" | tail -1)
poll 100 found || fail "the service was not advertised without a keyring"
port=$(browse | cut -d';' -f9)
! python3 "$support/ipad_client.py" 127.0.0.1 "$port" "$code" "Test iPad" paired >"$dir/client" 2>&1 ||
  fail "an iPad paired without a keyring"
poll 50 grep -Fq "desktop keyring (Secret Service)" "$dir/out" || fail "the terminal did not say a keyring is needed"
grep -Fq "gnome-keyring-daemon --unlock" "$dir/out" || fail "the terminal did not say how to start a keyring"
kill -TERM "$pid"; wait "$pid" || fail "SIGTERM ended it with status $?"
kill "$bare" 2>/dev/null || true
trap - EXIT
echo "ok: paired over loopback with the printed code; QR decodes; open-file limit raised; SIGTERM ends with 0; deck error and missing keyring said"
