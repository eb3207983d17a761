#!/usr/bin/env bash
# tools/rooms.sh holds the rooms' arrows: this tree passes, and a tree with
# an include that points the wrong way is refused at that include, and one
# with an include circle in a program by the circle (a file, its header and
# its private x_part.h being one room).
#   rooms_test.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: rooms_test.sh SOURCE_DIR}
# The include circles are found by tools/include_circles.py.
if ! command -v python3 >/dev/null 2>&1; then
  echo "Skipped: needs python3 (tools/test.sh installs it)"
  exit 77
fi
failed=0
if ! out=$("$source_dir/tools/rooms.sh" "$source_dir"); then
  echo "FAIL: the tree has arrows that point the wrong way:"; echo "$out"; failed=1
fi

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform/text" "$tree/platform/files" "$tree/platform/terminal" "$tree/setup"
printf '#include "platform/text/sjis.h"\n#include "platform/process/status.h"\n' >"$tree/platform/files/ok.cpp"
printf '#include <string>\n#include "platform/text/utf8.h"\n' >"$tree/platform/text/ok.cpp"
printf '// first\n#include "platform/terminal/terminal.h"\n' >"$tree/platform/files/up.cpp"
printf '#include "platform/files/dos_names.h"\n' >"$tree/platform/terminal/across.cpp"
printf '#include "totalizer/tally/tally.h"\n' >"$tree/setup/other_program.cpp"
printf '#include "setup/b.h"\n' >"$tree/setup/a.h"
printf '#include "setup/b.h"\n' >"$tree/setup/a.cpp"
printf '#include "setup/c.h"\n' >"$tree/setup/b.h"
printf '#include "setup/a.h"\n' >"$tree/setup/c.cpp"
printf '#include "setup/x.h"\n#include "setup/x_part.h"\n' >"$tree/setup/x.cpp"
printf '#include "setup/x.h"\n' >"$tree/setup/x_part.h"
out=$("$source_dir/tools/rooms.sh" "$tree")
status=$?
expected="platform/files/up.cpp:2: platform/files may not use platform/terminal (platform/terminal/terminal.h)
platform/terminal/across.cpp:1: platform/terminal may not use platform/files (platform/files/dos_names.h)
setup/other_program.cpp:1: setup may not use totalizer/tally (totalizer/tally/tally.h)
setup: include circle a -> b -> c -> a"
if [ "$status" != 1 ] || [ "$(sort <<<"$out")" != "$expected" ]; then
  echo "FAIL: wrong arrows not reported as expected (status $status):"; echo "$out"; failed=1
fi
exit "$failed"
