#!/bin/bash
# kestrune --self-check: exactly one line on standard output, status 0, and nothing left
# in the temporary directory. Log lines of the operations under test go to stderr. It
# touches no desktop service: no sound server client writes its files into the home,
# configuration or temporary folder, and none is looked for.
set -u
fail=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tmp" "$scratch/home" "$scratch/config"

out=$(env -u XDG_RUNTIME_DIR -u PULSE_SERVER -u PULSE_RUNTIME_PATH HOME="$scratch/home" \
  XDG_CONFIG_HOME="$scratch/config" TMPDIR="$scratch/tmp" "$KESTRUNE" --self-check 2>"$scratch/stderr")
status=$?
if [[ "$status" != 0 || "$out" != "self-check ok" ]]; then
  echo "self-check: got status $status output '$out'"
  cat "$scratch/stderr"
  fail=1
fi
for dir in tmp home config; do
  left=$(ls -A "$scratch/$dir")
  if [[ -n "$left" ]]; then
    echo "self-check left behind in $dir: $left"
    fail=1
  fi
done
if grep -q "sound server" "$scratch/stderr"; then
  echo "self-check looked for a sound server:"
  grep "sound server" "$scratch/stderr"
  fail=1
fi

# The argument selects the self-check wherever it stands.
out=$(TMPDIR="$scratch/tmp" "$KESTRUNE" --other --self-check 2>/dev/null)
if [[ $? != 0 || "$out" != "self-check ok" ]]; then
  echo "self-check after another argument: got '$out'"
  fail=1
fi
exit $fail
