// The terminal's character set: which one the locale names, how each screen
// character (Shift-JIS cell) is shown in it, and how typed text in it becomes
// the UTF-8 that the key decoder takes. Three kinds: UTF-8 (the C/POSIX
// locale counts as UTF-8), Shift-JIS (the terminal takes the programs' bytes,
// but the PC-98 box row becomes the JIS X 0208 row-8 box characters) and any
// other set (EUC-JP, ...), converted with iconv.
#ifndef PLATFORM_CHARSET_H_
#define PLATFORM_CHARSET_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/sjis.h"

namespace platform::charset {

enum class Kind : uint8_t { UTF8, SHIFT_JIS, OTHER };

// The kind of the locale's character set (nl_langinfo(CODESET)).
// REQUIRES: setlocale(LC_CTYPE, "") has run.
Kind terminal_kind();

// The bytes that show one screen character, a single byte (trail 0) or a
// double-byte pair, in exactly as many terminal columns as it has cells:
//   utf8: sjis::glyph_utf8 with `width`;
//   shift_jis: the bytes, but a PC-98 box character as its row-8 box
//     character (row8_box) and a one-cell graphic or a stray byte as "?";
//   other: the character in the locale's set (a character of the JIS mapping
//     taken first, see sjis::jis_form), a box character the set lacks as the
//     nearest box character it has, else "?" for each cell. A double-byte
//     character of the set is taken to be two columns wide, a single byte
//     one column (a two-cell character gets a blank after it).
// A control byte is returned unchanged in every kind.
std::string glyph(Kind kind, uint8_t lead, uint8_t trail, sjis::AmbiguousWidth width);

// The first column of a two-cell character alone, for a terminal edge that
// leaves one column: as sjis::glyph_left_column_utf8 for utf8, a blank else.
std::string glyph_left_column(Kind kind, uint8_t lead, uint8_t trail, sjis::AmbiguousWidth width);

// glyph() of one kind, for sjis::StreamDecoder.
sjis::GlyphFunction glyph_function(Kind kind);

// The JIS X 0208 row-8 box character (Shift-JIS 0x849F..0x84BE) that shows
// the box character `box` (U+2500..U+255A, the PC-98 box row): the same
// character where row 8 holds it, else the one whose arms go the same ways
// with the nearest weights (┈ becomes ─, ╔ becomes ┏). nullopt outside the range.
std::optional<uint16_t> row8_box(char32_t box);

// Bytes typed on a terminal of the other kind, as UTF-8, piece by piece: a
// character cut by the end of one piece is held for the next, and a byte
// that starts no character of the set is dropped.
class TypedText {
 public:
  std::string feed(std::string_view piece);

 private:
  std::string held_;
};

// UTF-8 (what TypedText gave) back in the locale's set, for an echo; "?" for
// a character the set lacks. The text itself for utf8 and shift_jis.
std::string utf8_to_terminal(std::string_view text);

// Text from outside the program (a file name, a value, a system's message)
// in the locale's encoding, made harmless for a terminal: every control
// character (C0, DEL and the C1 controls) becomes "?", so that no escape
// sequence, bell, line or carriage movement comes from it, and so does every
// byte that starts no character of the locale's set (utf8: each byte of an
// ill-formed sequence; shift_jis: a byte that is no character, a lead byte
// without its second byte, a pair that is no character, each byte; other: as
// its iconv converter reads the set). Whatever else the text holds stays
// byte for byte. The one masking of outside text for both programs.
// REQUIRES: setlocale(LC_CTYPE, "") has run.
std::string mask_outside_text(std::string_view text);

}  // namespace platform::charset

#endif  // PLATFORM_CHARSET_H_
