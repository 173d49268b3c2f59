#!/usr/bin/env bash
# kestrune-devtool's deck and action commands against real files in a temporary folder.
set -u
: "${DEVTOOL:?}" "${SOURCE_DIR:?}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# expect WANT_STATUS WANT_OUTPUT COMMAND…
expect() {
  local want_status=$1 want_out=$2
  shift 2
  local out status
  out=$("$DEVTOOL" "$@" 2>&1)
  status=$?
  if [[ $status != "$want_status" || $out != "$want_out" ]]; then
    echo "FAIL: $* -> status $status, output: $out (wanted $want_status, $want_out)"
    failures=$((failures + 1))
  fi
}

data="$tmp/app/Kestrune"
golden="$SOURCE_DIR/tests/model/golden/starter-deck.json"

# check
printf '%s' '{"pages":[{"name":"P","modules":[{"id":"v","type":"volume","x":0,"y":0,"w":3,"h":2}]}]}' >"$tmp/size.json"
printf '%s' '{"pages":[{"name":"P","modules":[{"id":"v","type":"volume","x":0.5,"y":0,"w":2,"h":1}]}]}' >"$tmp/half.json"
printf '%s' '[]' >"$tmp/old.json"
printf '%s' '{"pages":[' >"$tmp/broken.json"
# "Café" with é as one character and as e with a combining accent: one name.
printf '%s' '{"pages":[{"name":"Caf\u00e9","modules":[]},{"name":"Cafe\u0301","modules":[]}]}' >"$tmp/cafes.json"
printf '%s' '{"pages":[{"name":"P","modules":[{"id":"\u00e9","type":"clock","x":0,"y":0,"w":2,"h":1},{"id":"e\u0301","type":"clock","x":2,"y":0,"w":2,"h":1}]}]}' >"$tmp/ids.json"
expect 0 ok deck check "$golden"
expect 0 ok deck check "$tmp/old.json"
expect 1 "“v” on page “P” is 3×2; volume allows 2×1 to 4×1" deck check "$tmp/size.json"
expect 1 "pages: modules: x: expected a whole number" deck check "$tmp/half.json"
expect 1 "not valid JSON" deck check "$tmp/broken.json"
expect 1 "two pages share a name" deck check "$tmp/cafes.json"
expect 1 "id “"$'e\xcc\x81'"” on page “P” is used twice" deck check "$tmp/ids.json"
expect 1 "can't read $tmp/missing.json: No such file or directory" deck check "$tmp/missing.json"

# load writes the starter deck once; save keeps an undo copy; undo brings it back
expect 0 ok deck load --data "$data"
cmp -s "$data/deck.json" "$golden" || { echo "FAIL: first deck is not the starter deck"; failures=$((failures + 1)); }
expect 0 ok deck save "$tmp/old.json" --data "$data"
cmp -s "$data/deck.json.prev" "$golden" || { echo "FAIL: undo copy"; failures=$((failures + 1)); }
expect 1 "“v” on page “P” is 3×2; volume allows 2×1 to 4×1" deck save "$tmp/size.json" --data "$data"
expect 0 ok deck undo --data "$data"
cmp -s "$data/deck.json" "$golden" || { echo "FAIL: undo"; failures=$((failures + 1)); }
expect 1 "can't read deck.json.prev: No such file or directory" deck undo --data "$data"

# templates and resets keep every backup
expect 0 ok deck template office --data "$data"
[[ -z $(ls "$data" | grep deck-backup) ]] || { echo "FAIL: backup of the untouched starter deck"; failures=$((failures + 1)); }
expect 0 ok deck template study --data "$data"
expect 1 "unknown template nope" deck template nope --data "$data"
expect 0 ok deck reset --data "$data"
expect 0 ok deck reset --data "$data"
[[ ! -e $data/deck.json ]] || { echo "FAIL: reset left deck.json"; failures=$((failures + 1)); }
backups=$(ls "$data" | grep -c '^deck-backup-[0-9]\{8\}-[0-9]\{6\}\( [0-9]*\)\?\.json$')
[[ $backups -ge 2 ]] || { echo "FAIL: expected two backups, found $backups"; failures=$((failures + 1)); }
expect 0 ok deck load --data "$data"
cmp -s "$data/deck.json" "$golden" || { echo "FAIL: load after reset"; failures=$((failures + 1)); }

# a bad deck.json is reported and left alone
cp "$tmp/size.json" "$data/deck.json"
expect 1 "“v” on page “P” is 3×2; volume allows 2×1 to 4×1" deck load --data "$data"
cmp -s "$data/deck.json" "$tmp/size.json" || { echo "FAIL: bad deck was touched"; failures=$((failures + 1)); }

# action
expect 0 ok action '{"type":"hotkey","value":"cmd+shift+4"}'
expect 1 "“cmd+bogus” isn't a shortcut Kestrune understands. Try cmd+shift+4." action '{"type":"hotkey","value":"cmd+bogus"}'
expect 1 "A key needs an action." action 'null'
expect 1 "Step 2: Choose an app." action '{"type":"macro","value":"","steps":[{"type":"app","value":"A"},{"type":"app","value":" "}]}'
expect 1 "missing value" action '{"type":"app"}'

if [[ $failures -ne 0 ]]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "deck commands ok"
