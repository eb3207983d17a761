// Shift-JIS (code page 932 with the PC-98 rows) as the programs write it, and
// its conversion to and from the encodings of a Linux terminal.
//
// Decoding uses one table taken from the C library's "CP932" converter when
// the programs are built (no run opens a converter to decode), plus our own
// rows that no converter knows: 0x86 0xA2+n is the PC-98 box-drawing
// character U+2500+n (two cells), and the PC-98 one-cell graphics (lead
// 0x85, or 0x86 with a second byte below 0x9F).
#ifndef PLATFORM_SJIS_H_
#define PLATFORM_SJIS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::sjis {

// How the terminal draws East Asian ambiguous characters (box drawing, arrows).
enum class AmbiguousWidth { NARROW, WIDE };

// 0x81..0x9F or 0xE0..0xFC: the first byte of a double-byte character.
bool is_lead_byte(uint8_t byte);
// 0x40..0x7E or 0x80..0xFC: a byte that can follow a lead byte.
bool is_trail_byte(uint8_t byte);

// Cells a double-byte character takes on the PC-98 screen: 1 for the one-cell
// graphics (lead 0x85, or 0x86 with a second byte below 0x9F), else 2.
int cells_of(uint8_t lead, uint8_t trail);

// The Unicode character of a one-byte character (trail 0) or a double-byte
// pair; 0 when it has none (undefined codes, user-defined characters, the
// one-cell graphics). ASCII bytes, control bytes included, are themselves.
char32_t decode(uint8_t lead, uint8_t trail);

// The character as plain UTF-8, without any width adjustment: a box
// character is its U+2500+n, a character without a Unicode counterpart is
// U+FFFD. Used for faithful text views of the screen (Screen::line_utf8).
std::string char_utf8(uint8_t lead, uint8_t trail);

// Shift-JIS text as plain UTF-8, character by character as char_utf8 gives
// it: each byte or pair without a Unicode character is U+FFFD, and so is a
// lead byte without a byte that can follow it (the byte after it is then
// taken on its own).
std::string plain_utf8(std::string_view text);

// The UTF-8 text that shows one screen character in exactly as many terminal
// columns as it has cells: a single byte (trail 0) or a double-byte pair.
// Where the terminal draws a two-cell character one column wide (the East
// Asian ambiguous ones in narrow mode, the few neutral ones always), a box
// character becomes two one-column glyphs, its junction and the arm that runs
// on to the right with the same weight (┏ as ┏━, ┃ as "┃ "), and any other
// gets a blank after it (↑ as "↑ "). Undecodable characters show "?" (one
// cell) or "？" (two cells). A control byte is returned unchanged.
std::string glyph_utf8(uint8_t lead, uint8_t trail, AmbiguousWidth width);

// The first terminal column of a two-cell character's glyph on its own, for a
// terminal edge that leaves room for one column only: the junction of a box
// pair or an ambiguous character before its blank; a blank for a character
// that the terminal draws two columns wide.
std::string glyph_left_column_utf8(uint8_t lead, uint8_t trail, AmbiguousWidth width);

// Converts Shift-JIS text for a UTF-8 terminal, glyph by glyph as above.
// Control bytes pass unchanged. A lead byte at the very end is dropped; use
// StreamDecoder for text that arrives in pieces. A lead byte followed by a
// byte that cannot follow it shows "?" and the next byte is taken on its own.
std::string to_utf8(std::string_view text, AmbiguousWidth width);

// What shows one character on a terminal, as glyph_utf8 (the default).
using GlyphFunction = std::string (*)(uint8_t lead, uint8_t trail, AmbiguousWidth width);

// Shift-JIS text arriving in pieces (a stream to a terminal): a lead byte at
// the end of one piece is held back until the next. Each character is shown
// by the glyph function (glyph_utf8 unless another is set).
class StreamDecoder {
 public:
  explicit StreamDecoder(AmbiguousWidth width, GlyphFunction glyph = glyph_utf8)
      : width_(width), glyph_(glyph) {}
  std::string feed(std::string_view piece);
  // A held lead byte, shown as "?"; empty when none is held.
  std::string finish();
  void set_width(AmbiguousWidth width) { width_ = width; }
  void set_glyph(GlyphFunction glyph) { glyph_ = glyph; }

 private:
  AmbiguousWidth width_;
  GlyphFunction glyph_;
  int pending_ = -1;  // a held lead byte, or -1
};

// UTF-8 to Shift-JIS. nullopt when the text is not valid UTF-8 or holds a
// character that Shift-JIS cannot hold. U+2500+n (n up to 0x5A) becomes the
// PC-98 box character 0x86 0xA2+n, as in the programs' texts; a character
// with several codes gets the one code page 932 prefers (JIS X 0208, then the
// NEC row 13, then the IBM extension). Both Unicode forms of the characters
// that the JIS mapping and code page 932 map apart are taken (〜 and ～ are
// 0x8160, see jis_form), and ¥ U+00A5 and ‾ U+203E are 0x5C and 0x7E, the yen
// sign and the overline of a Japanese DOS.
std::optional<std::string> from_utf8(std::string_view text);

// The JIS mapping's form of a character that decode gives in its code page
// 932 form (U+FF5E ～ -> U+301C 〜, U+FF0D -> U+2212, U+2225 -> U+2016,
// U+FFE2 -> U+00AC, U+2015 -> U+2014, U+FFE0 -> U+00A2, U+FFE1 -> U+00A3);
// 0 for every other character.
char32_t jis_form(char32_t microsoft_form);

// Text in the locale's encoding (a file name, a typed line) to Shift-JIS:
// in a UTF-8 locale (and in C/POSIX, taken as UTF-8) through from_utf8, with
// each unconvertible character (and each byte of an invalid sequence)
// replaced by '?'; in a Shift-JIS locale the bytes as they are; in any other
// locale converted from its character set the same way.
std::string from_locale(std::string_view text);

// True when the locale's text is taken as UTF-8: its character encoding
// (LC_CTYPE) is UTF-8, or it is the C/POSIX locale (ASCII), where the
// terminal is taken to be UTF-8 as every terminal of today is.
// REQUIRES: setlocale(LC_CTYPE, "") has run.
bool locale_is_utf8();
// True when the locale's character encoding is a Shift-JIS one (SHIFT_JIS,
// CP932, WINDOWS-31J, ...): then the terminal gets the bytes as they are.
// REQUIRES: setlocale(LC_CTYPE, "") has run.
bool locale_is_shift_jis();

}  // namespace platform::sjis

#endif  // PLATFORM_SJIS_H_
