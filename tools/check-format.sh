#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format writes with the
# style in .clang-format (the command to mend it: clang-format -i FILE). Checks the files
# git knows, or every .cpp and .h outside the build folders in a copy without git.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
clang-format --dry-run -Werror "${files[@]}"
echo "check-format: ${#files[@]} files as clang-format writes them"
