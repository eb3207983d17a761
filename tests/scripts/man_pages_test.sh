#!/usr/bin/env bash
# Every manual page is clean under mandoc -Tlint and groff -ww (its tables
# through tbl), in UTF-8 and in plain ASCII (man in a locale without UTF-8,
# where each character beyond ASCII has its stand-in: a Japanese word its
# reading), and as man shows it in 80 columns (MANWIDTH=80, where a table
# wider than the line is a warning); and every installed program has one.
#   man_pages_test.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: man_pages_test.sh SOURCE_DIR}
for tool in mandoc groff man; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "Skipped: $tool is not installed"
    exit 77
  fi
done
status=0
for program in tqvtotal tovix-setup sjis2utf8 tqvmake; do
  page=$source_dir/man/$program.1
  if [ ! -f "$page" ]; then
    echo "FAILED: no manual page for $program"
    status=1
    continue
  fi
  lint=$(mandoc -Tlint "$page" 2>&1)
  warnings=$(LC_ALL=C.UTF-8 groff -t -ww -man -Tutf8 "$page" 2>&1 >/dev/null
             LC_ALL=C groff -t -ww -man -Tascii "$page" 2>&1 >/dev/null
             LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man --warnings -l "$page" 2>&1 >/dev/null)
  # A character the page leaves without a stand-in shows in ASCII as nothing.
  if LC_ALL=C groff -man -Tascii "$page" 2>/dev/null | grep -q '()'; then
    warnings+=$'\n'"an empty () in the ASCII page"
  fi
  if [ -n "$lint$warnings" ]; then
    echo "FAILED: $page"
    printf '%s\n' "$lint" "$warnings"
    status=1
  fi
done
exit "$status"
