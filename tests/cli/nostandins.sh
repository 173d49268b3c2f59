#!/bin/bash
# The program links no test double: no fake backend, stand-in, in-memory store or
# reporting wrapper of testing/ may appear among the symbols of `kestrune`, nor a
# backend of its own that stands in for a desktop service (a "no calendar", "no sound
# server" or "no clipboard" class): a mode that must not reach a service leaves the real
# backend unasked.
set -u
if ! command -v nm >/dev/null; then
  echo "nm is not available"
  exit 1
fi
doubles='kestrune::testing::|kestrune::standin::|kestrune::platform::Fake|kestrune::platform::Memory(Secret|Settings)Store|kestrune::testhost::'
standins='kestrune::[a-z]+::(No|Null|Dummy|Stub|Drawing)([A-Z][A-Za-z]*)?(Calendar|Sound|Audio|Clipboard|Server|Store|Devices|Backends?)\b'
found=$(nm -C "$KESTRUNE" | grep -E "$doubles|$standins" | head -20)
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
# The stand-in names are the ones such classes had.
for name in NoCalendar NoSoundServer NoClipboard NullAudioDevices DrawingOnlyBackends; do
  if ! echo "vtable for kestrune::app::$name" | grep -qE "$standins"; then
    echo "the check would not find kestrune::app::$name"
    exit 1
  fi
done
exit 0
