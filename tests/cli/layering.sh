#!/bin/bash
# The build refuses an include that runs the wrong way between the layers: each probe of
# the build folder (layering/probes.txt, one include compiled as a file of a layer's
# library) must compile or fail as listed, and a refused one must fail for its header
# alone. Nor may any compile line have the whole source folder on its include path.
set -u
probes="$BUILD_DIR/layering/probes.txt"
[[ -s "$probes" ]] || { echo "no probes in $probes"; exit 1; }
status=0
while read -r target library header expect; do
  # A header that no longer exists would be refused for that reason alone.
  if [[ ! -f "$SOURCE_DIR/$header" ]]; then
    echo "FAIL $library: the probe's header $header is gone; choose another in cmake/Kestrune.cmake"
    status=1
    continue
  fi
  output=$(cmake --build "$BUILD_DIR" --target "$target" 2>&1)
  built=$?
  case "$expect" in
    compiles)
      if [[ $built -ne 0 ]]; then
        echo "FAIL $library should see $header:"
        echo "$output"
        status=1
      fi
      ;;
    refused)
      # g++: "fatal error: H: No such file or directory"; clang: "fatal error: 'H' file not found".
      if [[ $built -eq 0 ]]; then
        echo "FAIL $library sees $header"
        status=1
      elif ! grep -qE "(${header}: No such file or directory|'${header}' file not found)" <<<"$output"; then
        echo "FAIL $library: $header was refused for another reason:"
        echo "$output"
        status=1
      else
        grep -m1 -E "fatal error" <<<"$output" | sed "s|^.*/layering/|$library: layering/|"
      fi
      ;;
    *)
      echo "FAIL unknown expectation $expect"
      status=1
      ;;
  esac
done <"$probes"

# Every header is reached through the layers, never from the top of the source folder.
if grep -qE -- "-I *$SOURCE_DIR( |\")" "$BUILD_DIR/compile_commands.json"; then
  echo "FAIL a compile line has the source folder on its include path:"
  grep -m3 -E -- "-I *$SOURCE_DIR( |\")" "$BUILD_DIR/compile_commands.json"
  status=1
fi
# Nor through a path that climbs out of a folder.
if grep -rnE '#include "\.\./' --include='*.h' --include='*.cpp' "$SOURCE_DIR"/{model,platform,actions,live,services,server,editor,app,selfcheck,testing}; then
  echo "FAIL an include climbs out of its folder (above)"
  status=1
fi
exit $status
