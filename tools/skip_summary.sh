#!/usr/bin/env bash
# Prints one line that counts the skipped tests of a ctest run and names why,
# from ctest's log (BUILD/Testing/Temporary/LastTest.log), for example
#   2 skipped: no mount namespace here (2)
# A reason is the first line of a test's "Skipped" message up to a colon
# (what follows, such as an error text, is left out).
#   tools/skip_summary.sh LOG
set -euo pipefail
log=${1:?usage: tools/skip_summary.sh LOG}
if [ ! -r "$log" ]; then
  echo "skipped tests: unknown (no ctest log at $log)"
  exit 0
fi
awk '
  function close_test() {
    if (skipped) { total++; count[reason == "" ? "no reason given" : reason]++ }
    skipped = 0; reason = ""; want = 0
  }
  /^[0-9]+\/[0-9]+ Testing: / { close_test(); next }
  want { reason = $0; sub(/:.*/, "", reason); want = 0; next }
  /^[^ ].*:[0-9]+: Skipped$/ { if (reason == "") want = 1; next }
  # a shell test: "Skipped: reason", which ctest takes as a skip too.
  /^Skipped: / { if (reason == "") { reason = substr($0, 10); sub(/:.*/, "", reason) } }
  /^Skip regular expression found in output/ { skipped = 1 }
  END {
    close_test()
    if (total == 0) { print "0 skipped"; exit }
    line = total " skipped:"
    n = 0
    for (r in count) line = line (n++ ? ", " : " ") r " (" count[r] ")"
    print line
  }
' "$log"
