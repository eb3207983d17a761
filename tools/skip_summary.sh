#!/usr/bin/env bash
# Prints one line that counts the skipped tests of a ctest run and names why,
# from ctest's log (BUILD/Testing/Temporary/LastTest.log), for example
#   2 skipped: no mount namespace here (2)
# with the reasons most often first, then by name.
# A reason is the first line of a test's "Skipped" message up to a colon
# (what follows, such as an error text, is left out).
#   tools/skip_summary.sh LOG
set -euo pipefail
log=${1:?usage: tools/skip_summary.sh LOG}
if [ ! -r "$log" ]; then
  echo "skipped tests: unknown (no ctest log at $log)"
  exit 0
fi
LC_ALL=C awk '
  function before(a, b) { return count[a] > count[b] || (count[a] == count[b] && a < b) }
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
    # The reasons most often first, alike ones by name: awk walks an array
    # in an order of its own, which differs between awks.
    n = 0
    for (r in count) names[++n] = r
    for (i = 2; i <= n; i++) {
      r = names[i]
      for (j = i - 1; j > 0 && before(r, names[j]); j--) names[j + 1] = names[j]
      names[j + 1] = r
    }
    line = total " skipped:"
    for (i = 1; i <= n; i++) line = line (i > 1 ? ", " : " ") names[i] " (" count[names[i]] ")"
    print line
  }
' "$log"
