#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time with a bounded memory limit. Every run
# starts from a fresh corpus seeded with the golden files of tests/model/golden, in the
# shape each fuzzer reads, so the fuzzers begin from real decks rather than from nothing.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-20}
golden=$(cd "$(dirname "$0")/.." && pwd)/tests/model/golden
shopt -s nullglob

# Writes the seeds for fuzzer $1 into folder $2.
seed() {
  local name=$1 corpus=$2 file base
  for file in "$golden"/*.json; do
    base=$(basename "$file" .json)
    case $name in
      fuzz_DeckDecodeFuzz)
        cp "$file" "$corpus/$base.json"
        ;;
      fuzz_merge | fuzz_wire | fuzz_codec_differential)
        # One line each: the deck as it is, and its pages as the iPad's layout message
        # (for the merge, followed by a line of offers).
        python3 - "$file" "$corpus/$base" "$name" <<'PY'
import json, sys
path, out, name = sys.argv[1:4]
with open(path, encoding="utf-8") as f:
    deck = json.load(f)
compact = lambda value: json.dumps(value, ensure_ascii=False, separators=(",", ":"))
layout = {"type": "layout", "pages": deck.get("pages", [])}
if "favorites" in deck:
    layout["favorites"] = deck["favorites"]
tail = "\n" + compact({"apps": [], "menus": [], "displays": {}}) if name == "fuzz_merge" else "\n"
for suffix, value in (("deck", deck), ("layout", layout)):
    with open(f"{out}-{suffix}", "w", encoding="utf-8") as f:
        f.write(compact(value) + tail)
PY
        ;;
      *)
        cp "$file" "$corpus/$base.json"
        ;;
    esac
  done
}

for f in "$build"/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="$build/corpus/$name"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  seed "$name" "$corpus"
  echo "== $name for ${seconds}s from $(ls "$corpus" | wc -l) golden seeds"
  "$f" -max_total_time="$seconds" -rss_limit_mb=1024 -max_len=65536 -print_final_stats=0 "$corpus" 2>"$build/$name.log" \
    || { tail -50 "$build/$name.log"; exit 1; }
done
