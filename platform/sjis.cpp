// Placeholder until the real module lands.
#include "platform/sjis.h"

namespace platform::sjis {
// 0xA0 to 0xDF lie between the two ranges, so the half-width kana bytes 0xA1 to 0xDF are not lead
// bytes.
bool is_lead_byte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
int cells_of(uint8_t lead, uint8_t trail) {
  // The trail byte matters only for lead 0x86: 0x86 0x9E takes 1 cell, 0x86 0x9F takes 2.
  return (lead == 0x85 || (lead == 0x86 && trail < 0x9F)) ? 1 : 2;
}
std::string glyph_utf8(uint8_t, uint8_t, AmbiguousWidth) { return "?"; }
std::string to_utf8(std::string_view text, AmbiguousWidth) { return std::string(text); }
std::string StreamDecoder::feed(std::string_view piece) { return std::string(piece); }
std::optional<std::string> from_utf8(std::string_view text) { return std::string(text); }
std::string from_locale(std::string_view text) { return std::string(text); }
bool locale_is_utf8() { return true; }
}  // namespace platform::sjis
