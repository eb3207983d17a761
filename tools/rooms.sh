#!/usr/bin/env bash
# Checks that every include of ours points the way the rooms allow
# (docs/layout.md): a room may use only the rooms listed for it here.
#   tools/rooms.sh [SOURCE_DIR]
# Prints each include that points the wrong way, and each include circle
# between the rooms of a program (tools/include_circles.py), and exits 1;
# silent and 0 when every arrow points one way.
set -euo pipefail
tools_dir=$(cd "$(dirname "$0")" && pwd)
cd "${1:-$tools_dir/..}"

# room: the rooms it may use besides itself
declare -A may_use=(
  [platform/process]=""
  [platform/text]=""
  [platform/files]="platform/text platform/process"
  [platform/terminal]="platform/text platform/process"
  [totalizer]="platform/text platform/process platform/files platform/terminal totalizer/loading totalizer/tally totalizer/browser totalizer/outputs"
  [totalizer/tally]="platform/text platform/process"
  [totalizer/loading]="platform/text platform/process platform/files platform/terminal totalizer/tally totalizer"
  [totalizer/browser]="platform/text platform/process platform/files platform/terminal totalizer/tally"
  [totalizer/outputs]="platform/text platform/process platform/terminal totalizer/tally totalizer/loading totalizer/browser"
  [setup]="platform/text platform/process platform/files platform/terminal"
)
# The room of an included path, or nothing when it is none of ours.
# A program's texts (its texts.h, made from texts.txt) serve all its rooms.
room_of() {
  case $1 in
    */texts.h) ;;
    platform/*/*) echo "${1%/*}" ;;
    totalizer/*/*) echo "${1%/*}" ;;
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
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$room"/*.h "$room"/*.cpp 2>/dev/null || true)
done
# Within a program every arrow points one way too: a file and its header
# are one room, and no chain of includes leads back to where it began.
python3 "$tools_dir/include_circles.py" totalizer setup || status=1
exit "$status"
