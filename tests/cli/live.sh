#!/bin/bash
# kestrune-devtool live-stats and agent-usage on fixture folders.
set -u
fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
check() {  # check NAME GOT WANT
  if [[ "$2" != "$3" ]]; then
    echo "$1: got '$2', want '$3'"
    fail=1
  fi
}

root="$dir/root"
mkdir -p "$root/proc" "$root/sys/class/power_supply/BAT0"
printf 'cpu  10 1 5 100 4 0 0 0 0 0\n' >"$root/proc/stat"
printf 'MemTotal: 1000 kB\nMemAvailable: 400 kB\n' >"$root/proc/meminfo"
printf 'Battery\n' >"$root/sys/class/power_supply/BAT0/type"
printf '55\n' >"$root/sys/class/power_supply/BAT0/capacity"
printf 'Charging\n' >"$root/sys/class/power_supply/BAT0/status"
out=$("$DEVTOOL" live-stats --root "$root" --disk "$dir/missing")
check "live-stats" "$out" '{"battery":0.55,"charging":true,"mem":0.6,"ticks":[10,5,104,1]}'
out=$("$DEVTOOL" live-stats --root "$dir/empty")
[[ "$out" =~ ^\{\"disk\":[0-9.e-]+\}$ ]] || { echo "live-stats on an empty root: $out"; fail=1; }
"$DEVTOOL" live-stats extra >/dev/null 2>&1
check "live-stats with an extra word" "$?" 2

home="$dir/home"
mkdir -p "$home/.claude" "$home/.codex/sessions/2026/01/02"
printf '{"rate_limits":{"primary":{"used_percent":25,"resets_at":100},"plan_type":"pro"}}\n' \
  >"$home/.codex/sessions/2026/01/02/a.jsonl"
printf '{"five_hour":{"utilization":50,"resets_at":"1970-01-01T00:01:40Z"}}' >"$dir/claude-usage.json"
out=$("$DEVTOOL" agent-usage --home "$home" --usage-file "$dir/claude-usage.json")
check "agent-usage" "$out" '[{"id":"claude","name":"Claude","session":0.5,"sessionReset":100.0,"status":"ok"},{"id":"codex","name":"Codex","plan":"Pro","session":0.25,"sessionReset":100.0,"status":"ok"}]'
out=$("$DEVTOOL" agent-usage --home "$dir/nobody")
check "agent-usage, nothing installed" "$out" '[]'
"$DEVTOOL" agent-usage >/dev/null 2>&1
check "agent-usage without --home" "$?" 2
"$DEVTOOL" --help | grep -q '^  live-stats' || { echo "live-stats missing from --help"; fail=1; }
exit $fail
