#!/usr/bin/env bash
# The tray menu as a tray host reads it (dbusmenu over a fake StatusNotifierWatcher) under
# Xvfb: its items for no, one and two connected iPads (paired through "Pair an iPad…" with
# the QR code read from a screenshot) and for a broken deck.json, "Quit Kestrune" ending the
# program with status 0; and without a watcher, the "Kestrune" window instead. A start
# while the running copy is closing down runs once that copy has gone. The
# program runs in a network namespace with only loopback, with no system bus (so nothing
# is advertised anywhere) and a throwaway keyring.
set -euo pipefail
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
stage=${1:-outer}
fail() { echo "FAIL: $*"; for f in out err menu; do [ -e "$dir/$f" ] && { echo "--- $f"; cat "$dir/$f"; }; done; exit 1; }
# Tries a command every 0.1 s, at most N times (more in the slower sanitizer runs).
poll() { local n=$(($1 * ${KESTRUNE_TEST_TIME_SCALE:-1})); shift; for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done; return 1; }

if [ "$stage" = outer ]; then
  why=""
  [ "$(id -u)" -eq 0 ] || why="not running as root"
  for tool in unshare ip ss Xvfb dbus-run-session gdbus gnome-keyring-daemon python3 zbarimg; do
    command -v "$tool" >/dev/null || why="$tool is missing"
  done
  /usr/bin/python3 -c 'import dbusmock' 2>/dev/null || why="python3-dbusmock is missing"
  [ -z "$why" ] && ! unshare --net true 2>/dev/null && why="no network namespaces"
  if [ -n "$why" ]; then echo "skipped: $why"; exit 0; fi
  dir=$(mktemp -d /tmp/kestrune-tray.XXXXXX)
  trap 'rm -rf "$dir" 2>/dev/null || { sleep 1; rm -rf "$dir" 2>/dev/null; } || true' EXIT
  unshare --net bash "$self" inner "$dir"
  exit $?
fi

dir=$2
if [ "$stage" = inner ]; then
  ip link set lo up
  mkdir -m 700 -p "$dir/home/run"
  exec 3<> "$dir/displayfd"
  # A random display number: the lowest free one (-displayfd alone) may be one that an
  # ending X server of another test is still letting go.
  Xvfb :$((100 + RANDOM % 30000)) -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 >"$dir/xvfb.log" 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true' EXIT
  poll 100 test -s "$dir/displayfd" || fail "Xvfb did not start"
  display=:$(head -1 "$dir/displayfd")
  HOME=$dir/home XDG_RUNTIME_DIR=$dir/home/run XDG_DATA_HOME=$dir/home/data XDG_CONFIG_HOME=$dir/home/config \
    XDG_CACHE_HOME=$dir/home/cache DISPLAY=$display DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/no-system-bus" \
    dbus-run-session -- bash "$self" session "$dir"
  exit $?
fi

# stage session
printf "kestrune-test" | gnome-keyring-daemon --unlock --daemonize --components=secrets >/dev/null
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
tray_check=$SOURCE_DIR/tests/cli/support/tray_check.sh

# No tray host: one log line, and the commands in a "Kestrune" window. A host that starts
# later is used: the icon registers and the window goes; when the host goes, it is back.
"$KESTRUNE" >"$dir/out" 2>"$dir/err" &
pid=$!
poll 100 grep -q "no tray on this desktop" "$dir/err" || fail "no log line about the missing tray"
# The shown top-level window titled "Kestrune" (Qt keeps hidden helper windows too).
kestrune_window() {
  for id in $(xwininfo -root -children 2>/dev/null | grep -E '^ *0x[0-9a-f]+ "Kestrune": ' | awk '{print $1}'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && { echo "$id"; return 0; }
  done
  return 1
}
window_shows() { kestrune_window >/dev/null; }
window_gone() { ! kestrune_window >/dev/null; }
poll 100 window_shows || fail "the Kestrune window did not show"
[ "$(xwininfo -id "$(kestrune_window)" | grep -o 'Width: [0-9]*' | cut -d' ' -f2)" -le 400 ] || fail "the Kestrune window is too wide"
bash "$tray_check" start >"$dir/watcher"
watcher=$(grep -o 'pid [0-9]*' "$dir/watcher" | cut -d' ' -f2)
trap 'kill $watcher 2>/dev/null || true' EXIT
menu_has() { bash "$tray_check" menu >"$dir/menu" 2>/dev/null && grep -Fq "$1" "$dir/menu"; }
poll 100 menu_has "0 iPads connected" || fail "a tray host that came later was not used"
poll 100 window_gone || fail "the Kestrune window stayed beside the tray icon"
kill "$watcher"; wait "$watcher" 2>/dev/null || true
trap - EXIT
two_lines() { [ "$(grep -c "no tray on this desktop" "$dir/err")" -ge 2 ]; }
poll 100 two_lines || fail "the host went and nothing was logged"
poll 100 window_shows || fail "the Kestrune window did not come back when the host went"
kill -TERM "$pid"; wait "$pid" || fail "SIGTERM did not end it with 0"

# A start while the running copy is closing down (stopped here, so it holds its name on
# the bus and answers nothing) runs once that copy has gone, instead of ending with it.
"$KESTRUNE" >"$dir/out" 2>"$dir/err" &
pid=$!
poll 100 grep -q "listening for iPads" "$dir/err" || fail "the first copy did not start"
kill -STOP "$pid"
"$KESTRUNE" >"$dir/out2" 2>"$dir/err2" &
second=$!
# Its question is on its way once its own connection is on the bus.
on_bus() {
  local name
  for name in $(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.ListNames |
    grep -o "':[0-9.]*'" | tr -d "'"); do
    [ "$(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
      -m org.freedesktop.DBus.GetConnectionUnixProcessID "$name" 2>/dev/null)" = "(uint32 $second,)" ] && return 0
  done
  return 1
}
poll 100 on_bus || fail "the second start did not reach the bus"
kill -KILL "$pid"; wait "$pid" 2>/dev/null || true
poll 100 grep -q "listening for iPads" "$dir/err2" || fail "the start after a closing copy did not run: $(cat "$dir/err2")"
kill -TERM "$second"; wait "$second" || fail "SIGTERM did not end the second start with 0"

# A tray host, and a deck.json that does not load.
clients=()
bash "$tray_check" start >"$dir/watcher"
watcher=$(grep -o 'pid [0-9]*' "$dir/watcher" | cut -d' ' -f2)
trap 'kill $watcher "${clients[@]}" 2>/dev/null || true' EXIT
"$KESTRUNE" >"$dir/out" 2>"$dir/err" &
pid=$!
poll 300 menu_has "0 iPads connected" || fail "the tray menu never showed"
# Item for item, in order (the starter deck needs permissions this desktop has not given).
labels=$(grep -o "'label': <'[^']*'>\|'type': <'separator'>" "$dir/menu" | sed "s/'label': <'//; s/'>\$//; s/'type': <'separator/---/")
expected="0 iPads connected
---
Edit Deck…
Pair an iPad…
---
Permissions (N to allow)…
Settings…
Quit Kestrune"
[ "$(echo "$labels" | sed -E 's/Permissions \([0-9]+ to allow\)…/Permissions (N to allow)…/')" = "$expected" ] ||
  fail "the menu items are: $labels"
grep -q "'label': <'Settings…'>, 'shortcut': <\[\['Control', ','\]\]>" "$dir/menu" || fail "Settings… lacks Ctrl+,"
grep -q "'label': <'Quit Kestrune'>, 'shortcut': <\[\['Control', 'Q'\]\]>" "$dir/menu" || fail "Quit lacks Ctrl+Q"
! grep -Fq "deck.json error" "$dir/menu" || fail "a deck error item without an error"
# Every command has an icon, whatever the icon theme has.
for label in "Edit Deck…" "Pair an iPad…" "Settings…" "Quit Kestrune"; do
  grep -o "{[^}]*'label': <'$label'>[^}]*}" "$dir/menu" | grep -Eq "'icon-(name|data)'" || fail "$label has no icon"
done

# "Pair an iPad…" opens the pairing window; its QR code, read from a screenshot as an iPad
# camera would, pairs an iPad that stays connected, and the menu counts it.
port=$(ss -ltnpH | grep "pid=$pid," | awk '{print $4}' | sed 's/.*://' | head -1)
[ -n "$port" ] || fail "kestrune listens on no port"
qr_on_screen() { "$XSHOT" "$dir/shot.png" && zbarimg --raw -q "$dir/shot.png" >"$dir/qr" 2>/dev/null; }
# A QR code other than the one paired before (a new window replaces the old one).
new_qr_on_screen() { qr_on_screen && [ "$(head -1 "$dir/qr")" != "$payload" ]; }
# With no iPad paired yet the program opens a pairing window by itself.
payload=none
qr_on_screen && payload=$(head -1 "$dir/qr")
for n in 1 2; do
  menu_has "Pair an iPad…" || fail "no Pair an iPad… item"
  pair_id=$(grep -o "([0-9]*, {[^}]*'label': <'Pair an iPad…'>" "$dir/menu" | grep -o '^([0-9]*' | tr -d '(')
  bash "$tray_check" click "$pair_id" >/dev/null
  poll 100 new_qr_on_screen || fail "no new QR code on the screen after Pair an iPad…"
  payload=$(head -1 "$dir/qr")
  # KESTRUNE_TEST_SHOTS=DIR keeps the screenshots for looking at.
  [ -z "${KESTRUNE_TEST_SHOTS:-}" ] || cp "$dir/shot.png" "$KESTRUNE_TEST_SHOTS/pairing-$n.png"
  [[ "$payload" =~ ^kestrune-pair:[A-Za-z0-9]{16}$ ]] || fail "the QR code holds '$payload'"
  python3 "$SOURCE_DIR/tests/cli/support/ipad_client.py" 127.0.0.1 "$port" "${payload#kestrune-pair:}" "iPad $n" \
    paired deck hold >"$dir/client$n" 2>&1 &
  clients+=($!)
  poll 100 grep -qx deck "$dir/client$n" || fail "iPad $n did not pair: $(cat "$dir/client$n")"
  [ "$n" = 1 ] && want="1 iPad connected" || want="2 iPads connected"
  poll 100 menu_has "$want" || fail "the menu does not say $want"
done
kill "${clients[@]}" 2>/dev/null || true
kill -TERM "$pid"; wait "$pid" || fail "SIGTERM did not end it with 0"

folder=$HOME/data/Kestrune
echo '{"pages": [' >"$folder/deck.json"
"$KESTRUNE" >"$dir/out" 2>"$dir/err" &
pid=$!
poll 300 menu_has "deck.json error: " || fail "no deck error item"
# Quit from the menu ends the program with status 0.
quit_id=$(grep -o "([0-9]*, {[^}]*'label': <'Quit Kestrune'>" "$dir/menu" | grep -o '^([0-9]*' | tr -d '(')
[ -n "$quit_id" ] || fail "no id for Quit Kestrune"
bash "$tray_check" click "$quit_id" >/dev/null
status=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "Quit Kestrune ended it with status $status"
echo "ok: tray menu items with icons, deck error, fallback window, a host that comes and goes, quit"
