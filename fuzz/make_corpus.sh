#!/usr/bin/env bash
# Writes the seed corpus of every fuzz target into fuzz/corpus/TARGET/, a
# handful of small valid and invalid inputs each. The catalogues come from
# tools/make_catalogue; run from any directory once the project is built:
#   fuzz/make_corpus.sh [MAKE_CATALOGUE]
set -euo pipefail
make_catalogue=$(realpath "${1:-$(dirname "$0")/../build/dev/tools/make_catalogue}")
cd "$(dirname "$0")"
corpus=corpus
rm -rf "$corpus"
mkdir -p "$corpus"/{catalogue_load,number_line,sjis_codec,screen_model,key_decoder,setup_line}

# --- catalogue_load: whole catalogue files ---
c=$corpus/catalogue_load
list=$(mktemp)
trap 'rm -f "$list"' EXIT
cat >"$list" <<'LIST'
1200|19990105|本の題|著者|出版社
-|19990214|題二
65534|20001231|題三
0||題四
300|20000315
32768|2002
LIST
"$make_catalogue" "$list" "$c/small.tqv" >/dev/null
"$make_catalogue" --lf "$list" "$c/lf.tqv" >/dev/null
"$make_catalogue" --count 9 "$list" "$c/promises_more.tqv" >/dev/null
"$make_catalogue" --count 40000 "$list" "$c/negative_count.tqv" >/dev/null
"$make_catalogue" --random 40 --seed 3 --years 1995-2001 "$c/random.tqv" >/dev/null
printf 'Tessaquilvaran1.3\x00\x00' >"$c/empty.tqv"
printf 'Tessaquilvaran1.3\x01' >"$c/cut_header.tqv"
printf 'Tessaquilvaran1.2\x01\x00' >"$c/wrong_revision.tqv"
# A record of odd lines: CR CR LF, a Ctrl-Z, a 100-byte line, signs and blanks.
{
  printf 'Tessaquilvaran1.3\x02\x00'
  printf ' +7\r\r\ntitle\n%0100d\nx\ny\n\n1\n -1\n0\nisbn\nshelf\n12abc\n19991231\n0\n\n\n\n\n\n'
  printf '2\n\x95\x5c\n\x86\xa2\x86\xa2\n\n\n\n1\n65535\n\n\n\n\n-19990101\n\n\x1a19990101\n'
} >"$c/odd_lines.tqv"

# --- number_line: single number lines ---
c=$corpus/number_line
i=0
for line in '0' '-1' '65535' '32768' ' +12abc' $'\t\v\f\r\n 42' '4294967296' \
            '99999999999999999999' '-' '+-3' '19991231' '-2147483648' '00000000'; do
  printf '%s' "$line" >"$c/$(printf '%02d' $i)"
  i=$((i + 1))
done

# --- sjis_codec: Shift-JIS and UTF-8 text ---
c=$corpus/sjis_codec
printf 'plain ASCII\r\n' >"$c/ascii"
printf '\x96\x7b\x82\xcc\x91\xe8' >"$c/kanji"                      # 本の題
printf '\x86\xa2\x86\xa4\x86\xa6\x86\xb2\x86\xb6\x86\xb7' >"$c/box"
printf '\x85\x40\x86\x40\x86\x9e\x86\xfc' >"$c/pc98_graphics"
printf '\x81\x95\x5c\x81\x00\x80\xa0\xfd\xfe\xff\xb1\xdf\x81' >"$c/odd_bytes"
printf '本の題 ┏━┓ ｱ €' >"$c/utf8"
printf '\xe3\x81\xed\xc0\xaf' >"$c/bad_utf8"

# --- screen_model: 4 window bytes, then bytes to write ---
c=$corpus/screen_model
printf '\x01\x01\x50\x19hello\n\rworld\t|\x08\x07' >"$c/whole"
printf '\x05\x03\x0a\x06\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2' >"$c/narrow_box"
printf '\x01\x01\x50\x19%079dX\x96\x7b\x96\x7b' 0 >"$c/right_edge"
printf '\x01\x18\x50\x19\n\n\n\n\x82\xa0\x85\x40' >"$c/scroll"
printf '\x00\x00\x00\x00\x81' >"$c/bad_window"

# --- key_decoder: terminal bytes ---
c=$corpus/key_decoder
printf '\x1b[A\x1b[B\x1bOP\x1b[15~' >"$c/cursor_and_f_keys"
printf '\x1b[200~paste\x1b[201~' >"$c/bracketed_paste"
printf '\x1b[12;40R\x1b[1;5R' >"$c/cursor_reports"
printf '\x1b[M !!\x1b[<0;10;5M\x1b[I\x1b[O' >"$c/mouse_focus"
printf '\x1b\x1b[A\x1bx\x7f\x08\r\n\x03' >"$c/alt_and_controls"
printf '本\xe3\x81\xc3' >"$c/utf8_text"
printf '\x1b[1;2P\x1b[2~\x1b[5~\x1b[H\x1b' >"$c/unfinished"

# --- setup_line: capacity byte, then raw keys (and lines) ---
c=$corpus/setup_line
printf '\x03' >"$c/empty"
printf '\x0312\r' >"$c/number"
printf '\x03\x96\x7b1\x082\r' >"$c/double_byte"
printf '\x03-5\x08\x08\x08?\r\n/usr/tovix\n' >"$c/backspaces"
printf '\x83\xe6\xe6\xe6\xe6\r\nd:\\tovix\\\n%0100d\n' 0 >"$c/utf8_lines"
printf '\x07\x95\x5c\x95\x5c\x95\r\nc:\\\x95\x5c\n' >"$c/trail_backslash"
