#!/usr/bin/env bash
# The screenshot mode: `kestrune --render-deck-window PREFIX` draws the editor's eight
# states into PNG files and exits 0, without listening and without a display (a bogus
# DISPLAY is never connected to), in a private HOME.
set -euo pipefail
work=$(mktemp -d /tmp/kestrune-render.XXXXXX)
trap 'rm -rf "$work" 2>/dev/null || true' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config XDG_RUNTIME_DIR=$work/home/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export DISPLAY=:999 KESTRUNE_TEST_QUIET=1
unset QT_QPA_PLATFORM
names="-hotkey-recording.png -hotkey.png -key.png -page-settings.png -page.png -search.png -settings.png -widget.png"
render() { "$KESTRUNE" "$@" >"$work/out" 2>"$work/err"; }
files_of() { (cd "$1" && ls | sed "s/^$2//" | sort | tr '\n' ' ' | sed 's/ $//'); }

# The starter deck in an empty data folder: the deck is written, then exactly eight files.
mkdir "$work/s"
if command -v unshare >/dev/null && [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then
  # In a namespace of its own, watched from outside: it never listens.
  unshare --net bash -c '
    ip link set lo up
    "$0" --render-deck-window "$1/s/shot" >"$1/out" 2>"$1/err" & pid=$!
    started=$SECONDS
    while kill -0 $pid 2>/dev/null; do
      if [ -n "$(ss -ltnH)" ]; then echo listening >"$1/listened"; fi
      # It takes seconds; minutes mean it hangs. What each thread waits on, then stop it.
      if [ $((SECONDS - started)) -gt 300 ]; then
        echo "the screenshot mode still runs after 300 s; its threads:"
        for t in /proc/$pid/task/*; do echo "$(cat $t/comm): $(cat $t/wchan 2>/dev/null)"; cat $t/stack 2>/dev/null; done
        if command -v gdb >/dev/null; then gdb -p $pid -batch -ex "thread apply all bt 25" 2>/dev/null | grep "^#\|^Thread"; fi
        kill -9 $pid
        exit 124
      fi
      sleep 0.02
    done
    wait $pid' "$KESTRUNE" "$work" || fail "the screenshot mode ended with status $?"
  [ ! -e "$work/listened" ] || fail "the screenshot mode listened"
else
  render --render-deck-window "$work/s/shot" || fail "the screenshot mode ended with status $?"
fi
[ "$(files_of "$work/s" shot)" = "$names" ] || fail "files written: $(ls "$work/s")"
[ -s "$XDG_DATA_HOME/Kestrune/deck.json" ] || fail "the starter deck was not written"
[ ! -s "$work/out" ] || fail "it printed: $(cat "$work/out")"
# The six window shots are 1240 by 880 pixels (one pixel per point).
for s in page key widget hotkey hotkey-recording search; do
  size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' \
    "$work/s/shot-$s.png")
  [ "$size" = "1240x880" ] || fail "shot-$s.png is $size"
done

# Nothing else starts: on a session bus of its own, where the calendar service would be
# started on demand (each start leaves a mark), and with a sound server address where
# none listens, it starts no service and says nothing of a sound server.
mkdir -p "$work/bus/services"
printf '#!/bin/sh\necho "$1" >>"%s"\n' "$work/bus/started" >"$work/bus/mark"
chmod +x "$work/bus/mark"
for name in org.gnome.evolution.dataserver.Sources5 org.gnome.evolution.dataserver.Calendar8; do
  printf '[D-BUS Service]\nName=%s\nExec=%s %s\n' "$name" "$work/bus/mark" "$name" >"$work/bus/services/$name.service"
done
printf '%s\n' '<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"' \
  ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">' '<busconfig>' '  <type>session</type>' \
  "  <listen>unix:path=$work/bus/socket</listen>" "  <servicedir>$work/bus/services</servicedir>" \
  '  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>' '</busconfig>' \
  >"$work/bus/config"
dbus-daemon --config-file="$work/bus/config" --nofork --nopidfile --print-address=1 >"$work/bus/address" &
bus_pid=$!
trap 'kill $bus_pid 2>/dev/null || true; rm -rf "$work" 2>/dev/null || true' EXIT
for _ in $(seq 1 400); do [ -s "$work/bus/address" ] && break; sleep 0.05; done
[ -s "$work/bus/address" ] || fail "the private session bus did not start"
bus=$(head -1 "$work/bus/address")
mkdir "$work/quiet"
DBUS_SESSION_BUS_ADDRESS=$bus PULSE_SERVER="unix:$work/no-sound-server" render --render-deck-window "$work/quiet/shot" ||
  fail "the run on its own bus ended with status $?"
[ "$(files_of "$work/quiet" shot)" = "$names" ] || fail "files of the run on its own bus: $(ls "$work/quiet")"
[ ! -e "$work/bus/started" ] || fail "the screenshot mode started: $(cat "$work/bus/started")"
if grep -i "sound server" "$work/err"; then fail "the screenshot mode spoke of the sound server"; fi
# The bus does start the calendar service for a program that asks: the mark means something.
DBUS_SESSION_BUS_ADDRESS=$bus gdbus call --session --timeout 10 --dest org.gnome.evolution.dataserver.Sources5 \
  --object-path / --method org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 || true
for _ in $(seq 1 400); do [ -s "$work/bus/started" ] && break; sleep 0.05; done
grep -q Sources5 "$work/bus/started" 2>/dev/null || fail "the private bus starts no calendar service on demand"
kill $bus_pid 2>/dev/null || true

# A prefix in a folder that does not exist: nothing written, still 0.
render --render-deck-window "$work/missing/shot" || fail "a missing folder ended with status $?"
[ ! -e "$work/missing" ] || fail "the missing folder was made"

# A deck.json that does not load: still eight files, the editor without a page.
echo '{"pages": [' >"$XDG_DATA_HOME/Kestrune/deck.json"
mkdir "$work/bad"
render --render-deck-window "$work/bad/x" || fail "a broken deck ended with status $?"
[ "$(files_of "$work/bad" x)" = "$names" ] || fail "files for a broken deck: $(ls "$work/bad")"

# The first flag counts and the argument after it is the prefix, even a second flag.
mkdir "$work/twice"
(cd "$work/twice" && "$KESTRUNE" --render-deck-window --render-deck-window >/dev/null 2>&1) ||
  fail "two flags ended with status $?"
[ "$(files_of "$work/twice" --render-deck-window)" = "$names" ] || fail "files for two flags: $(ls "$work/twice")"

# With --self-check only the self-check runs.
mkdir "$work/check"
out=$("$KESTRUNE" --render-deck-window "$work/check/shot" --self-check)
[ "$out" = "self-check ok" ] || fail "with --self-check it printed: $out"
[ -z "$(ls "$work/check")" ] || fail "with --self-check it drew: $(ls "$work/check")"
echo "ok: eight files at 1240x880, no listener, no service started, missing folder, broken deck, flags"
