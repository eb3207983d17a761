#!/usr/bin/env bash
# tools/skip_summary.sh counts skipped tests by reason from a ctest log: the
# reason up to its colon, a skip without a message, passed tests not counted.
#   skip_summary_test.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: skip_summary_test.sh SOURCE_DIR}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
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
{
  test_block A.one "/src/a_test.cpp:12: Skipped" "no mount namespace here: Operation not permitted" \
    "Skip regular expression found in output. Regex=[\[  SKIPPED \]]"
  test_block A.two "/src/a_test.cpp:30: Skipped" "no mount namespace here: Permission denied" \
    "Skip regular expression found in output. Regex=[\[  SKIPPED \]]"
  test_block B.three "/src/b_test.cpp:7: Skipped" "" \
    "Skip regular expression found in output. Regex=[\[  SKIPPED \]]"
  test_block C.four "[       OK ] C.four" "Test Passed."
} >"$log"
got=$("$source_dir/tools/skip_summary.sh" "$log")
expected="3 skipped: no mount namespace here (2), no reason given (1)"
if [ "$got" != "$expected" ]; then
  echo "FAILED: got      '$got'"
  echo "        expected '$expected'"
  exit 1
fi
printf '1/1 Testing: D.five\nTest Passed.\n' >"$log"
got=$("$source_dir/tools/skip_summary.sh" "$log")
[ "$got" = "0 skipped" ] || { echo "FAILED: got '$got' for a log without skips"; exit 1; }
