#!/usr/bin/env bash
# Checks that every C++ file of the tree is formatted as .clang-format says, and names each
# file that is not. To format one: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
unformatted=()
while IFS= read -r -d '' file; do
    clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files -z '*.cpp' '*.hpp')
if [ ${#unformatted[@]} -gt 0 ]; then
    printf 'not formatted as .clang-format says: %s\n' "${unformatted[@]}"
    echo "clang-format -i FILE formats one; clang-format --dry-run FILE shows the changes"
    exit 1
fi
echo "every C++ file is formatted"
