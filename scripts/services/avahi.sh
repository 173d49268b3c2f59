# Sourced by run-tests.sh. Starts a private D-Bus bus and an avahi-daemon on it that
# only uses the loopback interface, so advertising tests never send a packet off the
# machine and never touch the machine's own daemon. The daemon runs in its own mount
# namespace so its pid file cannot clash with a running one. Needs root; otherwise
# the advertising tests skip.
# Exports KESTRUNE_TEST_AVAHI=1 and KESTRUNE_TEST_AVAHI_BUS (the bus address that
# the tests use as their system bus).

kestrune_start_avahi() {
  local why=""
  if [ "$(id -u)" -ne 0 ]; then why="not running as root"
  elif ! command -v avahi-daemon >/dev/null || ! command -v dbus-daemon >/dev/null; then
    why="avahi-daemon or dbus-daemon is missing"
  elif ! unshare -m --propagation private true 2>/dev/null; then why="no mount namespaces"
  fi
  if [ -n "$why" ]; then
    echo "avahi tests skipped: $why"
    return 0
  fi

  local dir
  dir=$(mktemp -d /tmp/kestrune-avahi.XXXXXX)
  cleanup+=("rm -rf '$dir'")
  cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
  cat >"$dir/avahi-daemon.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
[reflector]
enable-reflector=no
CONF

  dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile >"$dir/bus.log" 2>&1 &
  local bus_pid=$!
  cleanup+=("kill $bus_pid 2>/dev/null; wait $bus_pid 2>/dev/null")
  local address="unix:path=$dir/bus"
  local i
  for i in $(seq 50); do [ -S "$dir/bus" ] && break; sleep 0.1; done

  mkdir -p /run/avahi-daemon
  DBUS_SYSTEM_BUS_ADDRESS=$address unshare -m --propagation private sh -c \
    'mount -t tmpfs tmpfs /run/avahi-daemon && exec avahi-daemon --no-chroot --no-drop-root --no-rlimits -f "$1"' \
    sh "$dir/avahi-daemon.conf" >"$dir/avahi.log" 2>&1 &
  local avahi_pid=$!
  cleanup+=("kill $avahi_pid 2>/dev/null; wait $avahi_pid 2>/dev/null")

  for i in $(seq 100); do
    if DBUS_SYSTEM_BUS_ADDRESS=$address dbus-send --system --print-reply \
         --dest=org.freedesktop.Avahi / org.freedesktop.Avahi.Server.GetState >/dev/null 2>&1; then
      export KESTRUNE_TEST_AVAHI=1
      export KESTRUNE_TEST_AVAHI_BUS=$address
      echo "avahi-daemon for tests: pid $avahi_pid on loopback"
      return 0
    fi
    kill -0 "$avahi_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "avahi tests skipped: avahi-daemon did not start:"
  sed 's/^/  /' "$dir/avahi.log"
  return 0
}

kestrune_start_avahi
