#!/usr/bin/env bash
# Checks that every include of ours points the way the rooms allow
# (docs/layout.md): a room may use only the rooms listed for it here.
#   tools/rooms.sh [SOURCE_DIR]
# Prints each include that points the wrong way and exits 1; silent and 0
# when every arrow points one way.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# room: the rooms it may use besides itself
declare -A may_use=(
  [platform/process]=""
  [platform/text]=""
  [platform/files]="platform/text platform/process"
  [platform/terminal]="platform/text platform/process"
  [totalizer]="platform/text platform/process platform/files platform/terminal"
  [setup]="platform/text platform/process platform/files platform/terminal"
)
# The room of an included path, or nothing when it is none of ours.
room_of() {
  case $1 in
    platform/*/*) echo "${1%/*}" ;;
    totalizer/* | setup/*) echo "${1%%/*}" ;;
  esac
}

status=0
for room in "${!may_use[@]}"; do
  [ -d "$room" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$text")
    used=$(room_of "$target")
    [ -n "$used" ] && [ "$used" != "$room" ] || continue
    case " ${may_use[$room]} " in
      *" $used "*) ;;
      *) echo "$file:$line: $room may not use $used ($target)"; status=1 ;;
    esac
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$room" --include='*.h' --include='*.cpp' || true)
done
exit "$status"
