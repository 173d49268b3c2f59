#!/usr/bin/env bash
# An installed copy: `cmake --install` into a temporary prefix, moved to another folder,
# and run where neither the source tree nor the build folder can be seen (each hidden
# under an empty file system in a private mount namespace, when the test may make one).
# It carries its data, desktop entry and icon and no test tool, passes its self-check,
# and finds its connector folder: a test host put beside it copies the connector when
# asked to connect Claude Code.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
case "$tmp/" in "$SOURCE_DIR"/* | "$BUILD_DIR"/*) fail "the temporary folder $tmp is inside a tree it must hide" ;; esac

cmake --install "$BUILD_DIR" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "install"; }
mv "$tmp/prefix" "$tmp/moved"
p=$tmp/moved

[ "$(ls "$p/bin")" = kestrune ] || fail "bin/ holds: $(ls "$p/bin" | tr '\n' ' ')"
# The fetch program, out of PATH, where the program looks for it.
[ -x "$p/libexec/kestrune/kestrune-fetch" ] || fail "missing libexec/kestrune/kestrune-fetch"
for f in share/kestrune/ClaudeConnector/.claude-plugin/marketplace.json \
         share/kestrune/ClaudeConnector/kestrune-connector/hooks/write_usage.py \
         share/applications/kestrune.desktop share/icons/hicolor/scalable/apps/kestrune.svg; do
  [ -f "$p/$f" ] || fail "missing $f"
done
desktop=$p/share/applications/kestrune.desktop
for line in "[Desktop Entry]" "Type=Application" "Name=Kestrune" "Exec=kestrune" "Icon=kestrune" "Categories=Utility;"; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks: $line"
done
grep -q "<svg" "$p/share/icons/hicolor/scalable/apps/kestrune.svg" || fail "the icon is no SVG"

# The test host beside the installed program stands in for it: same data lookup, and a
# command to connect Claude Code.
cp "$TESTHOST" "$p/bin/kestrune-testhost"
mkdir -p "$tmp/home" "$tmp/tmp" "$tmp/data"
cat >"$tmp/checks.sh" <<'CHECKS'
set -u
p=$1 tmp=$2
out=$("$p/bin/kestrune" --self-check 2>"$tmp/selfcheck.err")
status=$?
if [ "$status" != 0 ] || [ "$out" != "self-check ok" ]; then
  echo "self-check: status $status, output '$out'"; cat "$tmp/selfcheck.err"; exit 1
fi
# The installed fetch program runs on its own and keeps its client's rules.
reply=$(printf '{"url":"http://example.invalid/","method":"GET","bodyBytes":0}\n' | "$p/libexec/kestrune/kestrune-fetch")
case "$reply" in
  *'"error":"refused: not an https address"'*) ;;
  *) echo "the fetch program answered: '$reply'"; exit 1 ;;
esac
printf 'answer yes\nconnect-claude\n' | {
  cat
  # Ends once the outcome is shown: an alert (nothing to copy) or a message (copied, and
  # the claude command, missing here, failed).
  for i in $(seq $((200 * ${KESTRUNE_TEST_TIME_SCALE:-1}))); do
    grep -q "call Shell.show" "$tmp/host.out" 2>/dev/null && break
    sleep 0.1
  done
  echo quit
} | "$p/bin/kestrune-testhost" --data "$tmp/data" >"$tmp/host.out" 2>"$tmp/host.err"
CHECKS

env=(env -i HOME="$tmp/home" TMPDIR="$tmp/tmp" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen KESTRUNE_TEST_QUIET=1)
for v in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS TSAN_OPTIONS; do
  if [ -n "${!v:-}" ]; then env+=("$v=${!v}"); fi
done
if [ "$(id -u)" -eq 0 ] && unshare -m --propagation private true 2>/dev/null; then
  # The build folder first: it may lie inside the source tree.
  unshare -m --propagation private bash -c '
    for d in "$BUILD_DIR" "$SOURCE_DIR"; do
      if [ -d "$d" ]; then mount -t tmpfs tmpfs "$d" || exit 1; fi
    done
    [ -z "$(ls -A "$SOURCE_DIR")" ] || { echo "the source tree is still in sight"; exit 1; }
    exec "$@"' hide "${env[@]}" bash "$tmp/checks.sh" "$p" "$tmp" || fail "the installed copy"
else
  echo "no private mount namespace: the trees stay in sight"
  "${env[@]}" bash "$tmp/checks.sh" "$p" "$tmp" || fail "the installed copy"
fi

grep -q "call Shell.showMessage" "$tmp/host.out" || { cat "$tmp/host.out" "$tmp/host.err"; fail "no outcome of connecting Claude Code"; }
[ -f "$tmp/data/ClaudeConnector/.claude-plugin/marketplace.json" ] || fail "the connector was not copied"
cmp -s "$p/share/kestrune/ClaudeConnector/kestrune-connector/hooks/write_usage.py" \
       "$tmp/data/ClaudeConnector/kestrune-connector/hooks/write_usage.py" || fail "the copied connector differs"
