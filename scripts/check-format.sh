#!/usr/bin/env bash
# Checks the C++ files changed recently (the commits of the last day, or every file in a fresh history)
# against .clang-format.
set -euo pipefail
cd "$(git rev-parse --show-toplevel)"
base=$(git rev-list -1 --before='24 hours ago' HEAD 2>/dev/null || true)
if [ -n "$base" ]; then
  files=$(git diff --name-only --diff-filter=d "$base" HEAD -- '*.cpp' '*.h')
else
  files=$(git ls-files '*.cpp' '*.h')
fi
[ -z "$files" ] && exit 0
echo "$files" | xargs clang-format --dry-run --Werror
