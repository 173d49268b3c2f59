#!/bin/bash
# The program links no test double: no fake backend, stand-in, in-memory store or
# reporting wrapper of testing/ may appear among the symbols of `kestrune`.
set -u
if ! command -v nm >/dev/null; then
  echo "nm is not available"
  exit 1
fi
found=$(nm -C "$KESTRUNE" | grep -E 'kestrune::testing::|kestrune::standin::|kestrune::platform::Fake|kestrune::platform::Memory(Secret|Settings)Store|kestrune::testhost::' | head -20)
if [[ -n "$found" ]]; then
  echo "kestrune links test doubles:"
  echo "$found"
  exit 1
fi
# The check itself finds them where they are linked.
if ! nm -C "$TESTHOST" | grep -qE 'kestrune::platform::Fake|kestrune::standin::'; then
  echo "the test host shows no test double: the check looks for the wrong names"
  exit 1
fi
exit 0
