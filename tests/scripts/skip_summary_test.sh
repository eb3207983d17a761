#!/usr/bin/env bash
# tools/skip_summary.sh counts skipped tests by reason from a ctest log: the
# reason up to its colon, a skip without a message, passed tests not counted,
# the reasons most often first and alike ones by name, the same line under
# every awk installed (mawk, gawk, ...: each walks an array in its own order).
#   skip_summary_test.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: skip_summary_test.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/LastTest.log
test_block() {  # NAME MESSAGE-LINES... ; the last argument says how it ended
  local name=$1 ending=${*: -1}
  echo "1/4 Testing: $name"
  echo "1/4 Test: $name"
  echo "Output:"
  echo "[ RUN      ] $name"
  for line in "${@:2:$#-2}"; do echo "$line"; done
  echo "<end of output>"
  echo "$ending"
}
gtest_skip="Skip regular expression found in output. Regex=[\[  SKIPPED \]]"
shell_skip="Skip regular expression found in output. Regex=[Skipped: ]"
{
  test_block A.one "/src/a_test.cpp:12: Skipped" "no mount namespace here: Operation not permitted" "$gtest_skip"
  test_block A.two "/src/a_test.cpp:30: Skipped" "no mount namespace here: Permission denied" "$gtest_skip"
  test_block B.three "/src/b_test.cpp:7: Skipped" "" "$gtest_skip"
  test_block C.four "[       OK ] C.four" "Test Passed."
  test_block scripts.rooms "Skipped: needs python3: run tools/test.sh" "$shell_skip"
} >"$log"
expected="4 skipped: no mount namespace here (2), needs python3 (1), no reason given (1)"

# Each awk found is put first on the PATH as "awk", as the alternatives do.
awks=()
for candidate in mawk gawk original-awk nawk busybox; do
  command -v "$candidate" >/dev/null 2>&1 && awks+=("$candidate")
done
[ ${#awks[@]} -gt 0 ] || awks=(awk)
status=0
for name in "${awks[@]}"; do
  mkdir -p "$work/$name"
  if [ "$name" = busybox ]; then
    printf '#!/bin/sh\nexec busybox awk "$@"\n' >"$work/$name/awk"
    chmod +x "$work/$name/awk"
  else
    ln -sf "$(command -v "$name")" "$work/$name/awk"
  fi
  got=$(PATH="$work/$name:$PATH" "$source_dir/tools/skip_summary.sh" "$log")
  if [ "$got" != "$expected" ]; then
    echo "FAILED under $name: got '$got'"
    echo "              expected '$expected'"
    status=1
  fi
done
printf '1/1 Testing: D.five\nTest Passed.\n' >"$log"
got=$("$source_dir/tools/skip_summary.sh" "$log")
[ "$got" = "0 skipped" ] || { echo "FAILED: got '$got' for a log without skips"; status=1; }
exit "$status"
