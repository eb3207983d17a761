#!/usr/bin/env bash
# Checks that every C++ source and header of ours is formatted as
# .clang-format says, with Debian's clang-format-14; prints each file that
# differs and exits with status 1 when there is any.
#   tools/check_format.sh          check
#   tools/check_format.sh --fix    format them in place
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prerequisites.sh
need_packages "${FORMAT_PACKAGES[@]}"

mapfile -t files < <(git ls-files -- '*.cpp' '*.h' 2>/dev/null ||
                     find platform totalizer setup tests tools fuzz -name '*.cpp' -o -name '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format-14 -i "${files[@]}"
  exit 0
fi
if clang-format-14 --dry-run -Werror "${files[@]}" 2>/dev/null; then
  echo "check_format: ${#files[@]} files as .clang-format has them"
  exit 0
fi
echo "check_format: these files differ from .clang-format (tools/check_format.sh --fix):"
for file in "${files[@]}"; do
  clang-format-14 --dry-run -Werror "$file" >/dev/null 2>&1 || echo "  $file"
done
exit 1
