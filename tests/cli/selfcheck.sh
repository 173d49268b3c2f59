#!/bin/bash
# kestrune --self-check: exactly one line on standard output, status 0, and nothing left
# in the temporary directory. Log lines of the operations under test go to stderr.
set -u
fail=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tmp"

out=$(TMPDIR="$scratch/tmp" "$KESTRUNE" --self-check 2>"$scratch/stderr")
status=$?
if [[ "$status" != 0 || "$out" != "self-check ok" ]]; then
  echo "self-check: got status $status output '$out'"
  cat "$scratch/stderr"
  fail=1
fi
left=$(ls -A "$scratch/tmp")
if [[ -n "$left" ]]; then
  echo "self-check left behind: $left"
  fail=1
fi

# The argument selects the self-check wherever it stands.
out=$(TMPDIR="$scratch/tmp" "$KESTRUNE" --other --self-check 2>/dev/null)
if [[ $? != 0 || "$out" != "self-check ok" ]]; then
  echo "self-check after another argument: got '$out'"
  fail=1
fi
exit $fail
