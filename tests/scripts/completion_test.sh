#!/usr/bin/env bash
# The bash completion of the four programs (completion/), run as bash runs
# it: with Debian's bash-completion loaded, COMP_WORDS, COMP_CWORD, COMP_LINE
# and COMP_POINT set for a line, the program's function called, and COMPREPLY
# compared, in a folder of catalogues, other files and a directory. The
# setting names and values offered to tovix-setup are the ones the program
# itself shows and takes, so that the two cannot drift apart.
#   completion_test.sh SOURCE_DIR SETUP
set -uo pipefail
source_dir=${1:?usage: completion_test.sh SOURCE_DIR SETUP}
setup=$(readlink -f "${2:?usage: completion_test.sh SOURCE_DIR SETUP}")
library=/usr/share/bash-completion/bash_completion
if [ ! -r "$library" ]; then
  echo "Skipped: needs bash-completion (tools/test.sh installs it)"
  exit 77
fi
. "$library"
for program in tqvtotal tovix-setup tqvmake sjis2utf8; do
  . "$source_dir/completion/$program"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir shelf
touch books.tqv OLD.TQV Mixed.Tqv notes.txt 1998.tbl ./--old.tqv shelf/inner.tqv

# Sets COMPREPLY for LINE, the line up to the cursor. Words are split as
# bash splits them: at blanks, and a run of "=" (a word break) is a word of
# its own.
complete_line() {
  local line=$1 word
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=()
  for word in $line; do
    while [[ $word == *=* ]]; do
      [ -n "${word%%=*}" ] && COMP_WORDS+=("${word%%=*}")
      COMP_WORDS+=("=")
      word=${word#*=}
    done
    [ -n "$word" ] && COMP_WORDS+=("$word")
  done
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  local function
  function=$(complete -p "${COMP_WORDS[0]}" | sed -E 's/.* -F ([^ ]+) .*/\1/')
  COMPREPLY=()
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
}

# What COMPREPLY holds, sorted, on one line.
offered() {
  complete_line "$1"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | grep -v '^$' | tr '\n' ' ' | sed 's/ $//'
}

status=0
check() {  # LABEL LINE EXPECTED
  local got
  got=$(offered "$2")
  if [ "$got" != "$3" ]; then
    echo "FAILED: $1: for '$2'"
    echo "  got      '$got'"
    echo "  expected '$3'"
    status=1
  fi
}

catalogues="--old.tqv Mixed.Tqv OLD.TQV books.tqv shelf"
everything="--old.tqv 1998.tbl Mixed.Tqv OLD.TQV books.tqv notes.txt shelf"
while IFS='|' read -r label line expected; do
  [ -n "$label" ] || continue
  check "$label" "$line" "$(eval echo "$expected")"
done <<'CASES'
tqvtotal: the options|tqvtotal --|-- --csv --help --html --jobs --json --version
tqvtotal: one option|tqvtotal --cs|--csv
tqvtotal: catalogues in any case and directories|tqvtotal |$catalogues
tqvtotal: inside a directory|tqvtotal shelf/|shelf/inner.tqv
tqvtotal: names after a name, no options|tqvtotal books.tqv --|--old.tqv
tqvtotal: names after --, no options|tqvtotal -- --|--old.tqv
tqvtotal: -h is a name, so no options after it|tqvtotal -h --c|
tqvtotal: no list for --jobs|tqvtotal --jobs |
tqvtotal: options after --jobs N|tqvtotal --jobs 4 --cs|--csv
tqvtotal: names after --jobs=N|tqvtotal --jobs=4 b|books.tqv
tovix-setup: the options|tovix-setup --s|--set --show
tovix-setup: setting names after --get|tovix-setup --get use_|use_ems use_temp_files
tovix-setup: more names after --get|tovix-setup --get use_ems f|f10 f6 f7 f8 f9 fep_control
tovix-setup: name= after --set|tovix-setup --set use_e|use_ems=
tovix-setup: yes and no|tovix-setup --set use_ems=|no yes
tovix-setup: the three-way values|tovix-setup --set circle_name_input=n|no-use normal
tovix-setup: no list of numbers|tovix-setup --set ems_pages=|
tovix-setup: a second setting|tovix-setup --set ems_pages=64 simple_screen=y|yes
tovix-setup: options after the settings|tovix-setup --set use_ems=yes --d|--defaults
tovix-setup: files after --answers|tovix-setup --answers |$everything
tovix-setup: nothing after --|tovix-setup -- |
tovix-setup: nothing after --show|tovix-setup --show |
tqvmake: the options|tqvmake --r|--random
tqvmake: any file for the list|tqvmake |$everything
tqvmake: a catalogue to write|tqvmake notes.txt |$catalogues
tqvmake: a catalogue after --random N|tqvmake --random 50 |$catalogues
tqvmake: no list for --seed|tqvmake --seed |
sjis2utf8: the options|sjis2utf8 --w|--width=narrow --width=wide
sjis2utf8: the widths|sjis2utf8 --width=|narrow wide
sjis2utf8: any file|sjis2utf8 |$everything
sjis2utf8: only files after --|sjis2utf8 -- --|--old.tqv
CASES

# The names offered are every setting tovix-setup shows, in its order.
shown=$("$setup" --show 2>/dev/null | grep -v '^#' | cut -d= -f1 | tr '\n' ' ' | sed 's/ $//')
complete_line "tovix-setup --get "
names="${COMPREPLY[*]}"
if [ -z "$shown" ] || [ "$names" != "$shown" ]; then
  echo "FAILED: the names offered after --get are not those of tovix-setup --show:"
  echo "  offered '$names'"
  echo "  shown   '$shown'"
  status=1
fi
# A setting whose shown value is a word offers the words, each of them taken
# by tovix-setup --set (in a folder of its own); the others offer nothing.
for name in $names; do
  shown_value=$("$setup" --get "$name" 2>/dev/null)
  values=$(offered "tovix-setup --set $name=")
  case $shown_value in
    yes | no) want="no yes" ;;
    normal | extra | no-use) want="extra no-use normal" ;;
    *) want="" ;;
  esac
  [ "$values" = "$want" ] || { echo "FAILED: $name=$shown_value offers '$values'"; status=1; }
  for value in $values; do
    folder=$(mktemp -d "$work/set.XXXXXX")
    (cd "$folder" && "$setup" --set "$name=$value" >/dev/null 2>&1) ||
      { echo "FAILED: tovix-setup --set $name=$value is refused"; status=1; }
  done
done
exit "$status"
