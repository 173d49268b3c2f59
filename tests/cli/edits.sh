#!/bin/bash
# iPad edits, user templates, placement and display texts through kestrune-devtool.
set -u
: "${DEVTOOL:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-edits-cli-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # name expected actual
  if [[ "$2" != "$3" ]]; then
    echo "FAIL $1: expected [$2] got [$3]"
    failures=$((failures + 1))
  fi
}

# Display texts: rule name, arguments in order, "-" for an absent value.
while IFS='|' read -r expected args; do
  # shellcheck disable=SC2086
  expect "text $args" "$expected" "$("$DEVTOOL" text $args)"
done <<'TABLE'
30m|untilText 1900 100
|untilText 50 100
Today: 3 sessions · 1h 15m|sessionsText 3 75
Rain stops in 3 min|rainText 80 80 60 20 0 0 0 0 0 0
|rainText 90 90
UV 9 · Very high|uvText 9
1.5 h|intervalLabel 90
Knox|zoneCity America/Indiana/Knox
Mac · Wi-Fi|linkSuffix Mac true
TABLE
expect "feelsText" "Feels like 24° · warmer" \
  "$("$DEVTOOL" text feelsText '{"temp":20,"high":24,"low":15,"condition":"x","icon":"sun","feels":23.5}')"
expect "appPageSwitch" $'Media\nDesk' "$("$DEVTOOL" text appPageSwitch Media Meeting Desk)"
expect "dueLabel" $'Tomorrow\nfalse' "$("$DEVTOOL" text dueLabel 1700092800 true 1700043200 UTC en_US_POSIX)"

# Placement: a swap, and a target off the grid (no output, status 1).
key() { printf '{"id":"%s","type":"key","x":%s,"y":%s,"w":%s,"h":1}' "$1" "$2" "$3" "${4:-1}"; }
expect "place swap" '[{"h":1,"id":"b","type":"key","w":1,"x":0,"y":0},{"h":1,"id":"a","type":"key","w":1,"x":1,"y":0}]' \
  "$("$DEVTOOL" place "{\"others\":[$(key b 1 0)],\"target\":$(key a 1 0),\"origin\":$(key a 0 0),\"swap\":true}")"
out=$("$DEVTOOL" place "{\"target\":$(key a 7 0 2),\"origin\":$(key a 0 0)}"); status=$?
expect "place off grid" "1:" "$status:$out"

# Merges over the starter deck of a fresh data folder.
data="$work/data"
mkdir -p "$data"
"$DEVTOOL" template list --data "$data" >/dev/null  # nothing yet
offered="$work/offered.json"
cat >"$offered" <<'JSON'
{"apps": ["Xcode"], "menus": [{"path": ["Safari", "File", "New Tab"], "key": "⌘T"}], "displays": {"UUID-LG": "LG"}}
JSON
layout() {  # the starter pages with one extra module face on the Meeting page
  printf '{"type":"layout","pages":[{"name":"Desk","modules":[]},{"name":"Media","modules":[]},{"name":"Meeting","modules":[%s]}]}' "$1"
}
# The refusal texts come back unchanged.
expect "reserved" "“__x” is a reserved id" \
  "$(layout '{"id":"__x","type":"clock","x":4,"y":4,"w":2,"h":1}' | "$DEVTOOL" merge --data "$data" --offered "$offered")"
expect "folder" "the iPad can only add widgets, app keys, menu keys and display keys" \
  "$(layout '{"id":"f","type":"folder","x":4,"y":4,"w":1,"h":1}' | "$DEVTOOL" merge --data "$data" --offered "$offered")"
# Dropping Meeting leaves the Desk folder without its page: the deck as a whole is refused.
out=$("$DEVTOOL" merge --data "$data" --offered "$offered" \
  <<<'{"type":"layout","pages":[{"name":"Desk","modules":[{"id":"meeting","type":"folder","x":6,"y":3,"w":2,"h":2}]}]}')
expect "dropped folder refused" "1" "$?"
# Accepted: the offered menu item becomes a key; the Desk page keeps its folder.
msg=$(printf '{"type":"layout","pages":[{"name":"Desk","modules":[{"id":"meeting","type":"folder","x":6,"y":3,"w":2,"h":2}]},{"name":"Calls","was":"Meeting","modules":[{"id":"ipad-m","type":"key","x":4,"y":4,"w":1,"h":1,"menu":["Safari","File","New Tab"]}]}]}')
out=$("$DEVTOOL" merge --data "$data" --offered "$offered" <<<"$msg"); status=$?
expect "merge accepted" "0" "$status"
[[ "$out" == *'"page": "Calls"'* ]] || { echo "FAIL folder follows rename"; failures=$((failures + 1)); }
[[ "$out" == *'"hint": "⌘T"'* ]] || { echo "FAIL menu key hint"; failures=$((failures + 1)); }

# Templates.
id=$("$DEVTOOL" template save "My desk" --data "$data")
[[ "$id" =~ ^user-[0-9a-f]{8}$ ]] || { echo "FAIL template id [$id]"; failures=$((failures + 1)); }
expect "template list" "$id	My desk" "$("$DEVTOOL" template list --data "$data")"
expect "template delete ../deck" "false" "$("$DEVTOOL" template delete ../deck --data "$data")"
[[ -f "$data/deck.json" ]] || { echo "FAIL deck.json gone"; failures=$((failures + 1)); }
expect "template delete" "true" "$("$DEVTOOL" template delete "$id" --data "$data")"
expect "template list empty" "" "$("$DEVTOOL" template list --data "$data")"

# Titles sort ignoring case in a C locale too (a service or a minimal session).
for title in Zed another Apple; do LC_ALL=C LANG=C.UTF-8 "$DEVTOOL" template save "$title" --data "$data" >/dev/null; done
expect "template order in the C locale" "another Apple Zed" \
  "$(LC_ALL=C LANG=C.UTF-8 "$DEVTOOL" template list --data "$data" | cut -f2 | tr '\n' ' ' | sed 's/ $//')"

exit $((failures > 0))
