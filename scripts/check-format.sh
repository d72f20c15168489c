#!/usr/bin/env bash
# Checks that every C++ file of the tree is formatted as .clang-format says; names each file
# that is not. To format them: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run -Werror
