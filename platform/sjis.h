// Shift-JIS (code page 932 with the PC-98 rows) as the programs write it, and
// its conversion to and from the encodings of a Linux terminal.
#ifndef PLATFORM_SJIS_H_
#define PLATFORM_SJIS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::sjis {

// How the terminal draws East Asian ambiguous characters (box drawing, arrows).
enum class AmbiguousWidth { narrow, wide };

// 0x81..0x9F or 0xE0..0xFC: the first byte of a double-byte character.
bool is_lead_byte(uint8_t byte);

// Cells a double-byte character takes on the PC-98 screen: 1 for the one-cell
// graphics (lead 0x85, or 0x86 with a second byte below 0x9F), else 2.
int cells_of(uint8_t lead, uint8_t trail);

// The UTF-8 text that shows one screen character in exactly as many terminal
// columns as it has cells: a single byte (trail 0) or a double-byte pair.
// In narrow mode a PC-98 box character becomes two one-column glyphs and an
// ambiguous arrow gets a blank after it. Undecodable bytes show a stand-in of
// the same width.
std::string glyph_utf8(uint8_t lead, uint8_t trail, AmbiguousWidth width);

// Converts Shift-JIS text for a UTF-8 terminal, glyph by glyph as above.
// Control bytes pass unchanged. A lead byte at the very end is dropped; use
// StreamDecoder for text that arrives in pieces.
std::string to_utf8(std::string_view text, AmbiguousWidth width);

// Shift-JIS text arriving in pieces (a stream to a terminal): a lead byte at
// the end of one piece is held back until the next.
class StreamDecoder {
 public:
  explicit StreamDecoder(AmbiguousWidth width) : width_(width) {}
  std::string feed(std::string_view piece);
  void set_width(AmbiguousWidth width) { width_ = width; }

 private:
  AmbiguousWidth width_;
  int pending_ = -1;  // a held lead byte, or -1
};

// UTF-8 to Shift-JIS. nullopt when the text is not valid UTF-8 or holds a
// character that Shift-JIS cannot hold.
std::optional<std::string> from_utf8(std::string_view text);

// Text in the locale's encoding (a file name, a typed line) to Shift-JIS:
// in a UTF-8 locale through from_utf8, with each unconvertible character
// replaced by '?'; in any other locale the bytes as they are.
std::string from_locale(std::string_view text);

// True when the locale's character encoding (LC_CTYPE) is UTF-8.
// REQUIRES: setlocale(LC_CTYPE, "") has run.
bool locale_is_utf8();

}  // namespace platform::sjis

#endif  // PLATFORM_SJIS_H_
