#!/bin/bash
# kestrune-devtool hotkey: output and exit status for valid and invalid shortcut text.
set -u
fail=0
expect() {  # expect STATUS OUTPUT TEXT
  local out status
  out=$("$DEVTOOL" hotkey "$3")
  status=$?
  if [[ "$status" != "$1" || "$out" != "$2" ]]; then
    echo "hotkey '$3': got status $status output '$out', want $1 '$2'"
    fail=1
  fi
}
expect 0 "code 21 flags 0x120000 display ⇧⌘4" "cmd+shift+4"
expect 0 "code 21 flags 0x120000 display ⇧⌘4" "Cmd+Shift+4"
expect 0 "code 49 flags 0x100000 display ⌘ Space" "cmd+space"
expect 0 "code 12 flags 0x140000 display ⌃⌘Q" "ctrl+cmd+q"
expect 0 "code 89 flags 0x40000 display ⌃Num 7" "ctrl+num7"
expect 0 "code 96 flags 0x0 display F5" "f5"
expect 1 "invalid" "cmd+bogus"
expect 1 "invalid" "cmd+shift"
expect 1 "invalid" " cmd+s"
expect 1 "invalid" ""
"$DEVTOOL" hotkey >/dev/null 2>&1
[[ $? == 2 ]] || { echo "hotkey without TEXT should exit 2"; fail=1; }
"$DEVTOOL" --help | grep -q '^  hotkey TEXT' || { echo "hotkey missing from --help"; fail=1; }
exit $fail
