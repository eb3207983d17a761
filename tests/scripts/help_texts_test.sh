#!/usr/bin/env bash
# The --help of every installed program is the short form: it opens with its
# usage, keeps every line within 79 columns, ends by naming the manual page,
# and every option it lists is described in that page.
#   help_texts_test.sh SOURCE_DIR NAME=PROGRAM...
set -uo pipefail
source_dir=${1:?usage: help_texts_test.sh SOURCE_DIR NAME=PROGRAM...}
shift
status=0
fail() { echo "FAILED: $name: $*"; status=1; }
for pair in "$@"; do
  name=${pair%%=*} program=$(readlink -f "${pair#*=}")
  # The build tree's catalogue maker names itself as it is called.
  link=$(mktemp -d)
  ln -s "$program" "$link/$name"
  help=$("$link/$name" --help)
  rc=$?
  rm -rf "$link"
  [ "$rc" -eq 0 ] || fail "--help ended with status $rc"
  [[ $(head -n 1 <<<"$help") == "Usage: $name "* ]] || fail "the first line is not its usage"
  [ "$(tail -n 1 <<<"$help")" = "Full documentation: man $name" ] || fail "the last line does not name the manual"
  while IFS= read -r line; do
    [ "${#line}" -le 79 ] || fail "a line of ${#line} columns: $line"
  done <<<"$help"
  page=$source_dir/man/$name.1
  # Options as the page spells them: \- for each hyphen.
  for option in $(grep -oE '^  --[a-z][a-z-]*' <<<"$help"); do
    grep -qF -- "${option//-/\\-}" "$page" || fail "$option is not in man/$name.1"
  done
done
exit "$status"
