#!/bin/bash
# Every C++ source follows the tree's .clang-format.
set -u
cd "$SOURCE_DIR" || exit 1
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not available"
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
[ ${#files[@]} -gt 0 ] || { echo "no sources found"; exit 1; }
clang-format --dry-run --Werror "${files[@]}" 2>&1 | grep -E 'error:' | head -20
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || echo "clang-format would change the files above: run clang-format -i on them"
exit "$status"
