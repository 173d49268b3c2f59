#!/usr/bin/env bash
# kestrune-devtool wire: lines read and written again, the deck line of a deck folder,
# and a live snapshot bounded.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

out=$(printf '%s\n' '{"type":"ping"}' 'not json' '{"type":"x","rev":2.5}' '{"type":"x","url":"a/b","error":"a/b"}' '' \
  | "$DEVTOOL" wire decode)
expected=$(printf '%s\n' '{"type":"ping"}' DROP DROP '{"error":"a\/b","type":"x"}' DROP)
[ "$out" = "$expected" ] || fail "decode gave: $out"

# A fresh folder gets the starter deck: no "custom" feature, one line, rev 1.
line=$("$DEVTOOL" wire deck --data "$tmp/data")
[ -f "$tmp/data/deck.json" ] || fail "no starter deck written"
case "$line" in
  *'"features":["pages","templates","todo","badges","perms"]'*) ;;
  *) fail "starter features: $line" ;;
esac
case "$line" in *'"rev":1'*'"type":"deck"'*) ;; *) fail "rev or type: $line" ;; esac
case "$line" in *'"menu"'* | *'"was"'*) fail "menu or was sent: $line" ;; esac
[ "$(printf '%s\n' "$line" | wc -l)" -eq 1 ] || fail "more than one line"
# Its own output reads back as the same line.
[ "$(printf '%s\n' "$line" | "$DEVTOOL" wire decode)" = "$line" ] || fail "deck line does not read back"

# Any other byte in deck.json makes the deck custom.
printf ' ' >>"$tmp/data/deck.json"
"$DEVTOOL" wire deck --data "$tmp/data" --rev 7 | grep -q '"perms","custom"\],"pages".*"rev":7' \
  || fail "custom deck"

printf '{"broken":' >"$tmp/data/deck.json"
if "$DEVTOOL" wire deck --data "$tmp/data" >"$tmp/err"; then fail "broken deck accepted"; fi
grep -q '^deck.json error: ' "$tmp/err" || fail "broken deck message: $(cat "$tmp/err")"

out=$(echo '{"cpu":1.7,"mem":-0.2,"todoCount":-3,"badges":{"mail":5,"safari":2},"on":{}}' \
  | "$DEVTOOL" wire sanitize-live)
[ "$out" = '{"badges":{"mail":5},"cpu":1.0,"mem":0.0,"on":{},"todoCount":0}' ] || fail "sanitize-live: $out"
if echo '{"track":{"title":"t"}}' | "$DEVTOOL" wire sanitize-live >/dev/null; then fail "bad snapshot accepted"; fi
if "$DEVTOOL" wire bogus 2>/dev/null; then fail "unknown op accepted"; fi
echo ok
