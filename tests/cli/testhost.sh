#!/usr/bin/env bash
# kestrune-testhost: its help, and the lines it prints for start, pairing, reloads and
# a broken deck, ending on "quit".
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

help=$("$TESTHOST" --help)
for word in "--data DIR" "port N" "rev N" "deck-error TEXT" "call NAME ARGS" pair reload "lock on" "lock off" quit; do
  case "$help" in *"$word"*) ;; *) fail "help does not mention: $word" ;; esac
done
"$TESTHOST" >/dev/null 2>&1 && fail "runs without --data"

out=$( { echo pair; echo reload; sleep 0.3; echo '{"pages": [' >"$tmp/data/deck.json"; echo reload; sleep 0.3; echo bogus; echo quit; } \
  | timeout 10 "$TESTHOST" --data "$tmp/data" 2>/dev/null | grep -v '^call ')
lines=$(printf '%s\n' "$out" | sed -E 's/^port [0-9]+$/port N/; s/^code [0-9A-Z]{4}(-[0-9A-Z]{4}){3}$/code C/; s/^deck-error .+$/deck-error E/')
expected=$(printf '%s\n' "rev 1" "port N" "code C" "rev 2" "deck-error E" "error unknown command: bogus")
[ "$lines" = "$expected" ] || fail "output was: $out"
[ -f "$tmp/data/deck.json" ] || fail "no starter deck written"
