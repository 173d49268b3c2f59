#!/usr/bin/env bash
# kestrune-testhost: its help, and the lines it prints for start, pairing, reloads and
# a broken deck, ending on "quit".
set -euo pipefail
fail() { echo "FAIL: $* (last line read: $(cat "$tmp/last" 2>/dev/null))" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

help=$("$TESTHOST" --help)
for word in "--data DIR" "port N" "rev N" "deck-error TEXT" "call NAME ARGS" pair reload "lock on" "lock off" quit; do
  case "$help" in *"$word"*) ;; *) fail "help does not mention: $word" ;; esac
done
"$TESTHOST" >/dev/null 2>&1 && fail "runs without --data"

coproc HOST { "$TESTHOST" --data "$tmp/data" 2>/dev/null; }
# bash unsets HOST_PID once the coprocess has ended, so keep it for the final wait.
host_pid=$HOST_PID
# The next line that is no call into a stand-in or a fake desktop service, nor a
# collection of the agents' usage (made at start and every minute).
next() {
  local line
  while IFS= read -r -t 10 line <&"${HOST[0]}"; do
    printf '%s\n' "$line" >"$tmp/last"
    case "$line" in call\ * | agents\ *) ;; *) printf '%s\n' "$line"; return 0 ;; esac
  done
  fail "no more output"
}
[ "$(next)" = "rev 1" ] || fail "first load"
[[ "$(next)" =~ ^port\ [0-9]+$ ]] || fail "port line"
[ -f "$tmp/data/deck.json" ] || fail "no starter deck written"
echo pair >&"${HOST[1]}"
[[ "$(next)" =~ ^code\ [0-9A-Z]{4}(-[0-9A-Z]{4}){3}$ ]] || fail "code line"
echo reload >&"${HOST[1]}"
[ "$(next)" = "rev 2" ] || fail "reload"
echo '{"pages": [' >"$tmp/data/deck.json"
echo reload >&"${HOST[1]}"
[[ "$(next)" =~ ^deck-error\ .+ ]] || fail "broken deck"
echo bogus >&"${HOST[1]}"
[ "$(next)" = "error unknown command: bogus" ] || fail "unknown command"
echo quit >&"${HOST[1]}"
wait "$host_pid" || fail "exit status"
