/*
 * Builds a JSON string literal in one pass over the bytes, looking one byte ahead for two-byte C1
 * controls.
 */
#include "totalizer/outputs/json_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// "\u00XX" for a control character.
std::string unicode_escape(unsigned code) {
  // Room for the six characters of an escape and the closing null.
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04X", code);
  return escape;
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string literal = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // At the end of the text next is 0, which is outside the C1 range.
    uint8_t next = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : 0;
    if (static_cast<uint8_t>(c) == 0xC2 && next >= 0x80 && next <= 0x9F) {
      // After 0xC2 the second byte equals the code point: C2 85 is U+0085.
      literal += unicode_escape(next);  // a C1 control, U+0080 to U+009F
      ++i;
      continue;
    }
    switch (c) {
      case '"':
        literal += "\\\"";
        break;
      case '\\':
        literal += "\\\\";
        break;
      case '\b':
        literal += "\\b";
        break;
      case '\t':
        literal += "\\t";
        break;
      case '\n':
        literal += "\\n";
        break;
      case '\f':
        literal += "\\f";
        break;
      case '\r':
        literal += "\\r";
        break;
      default:
        // Without the cast, a signed char would put bytes from 0x80 up below 0x20.
        if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
          literal += unicode_escape(static_cast<uint8_t>(c));
        } else {
          literal += c;
        }
    }
  }
  return literal + "\"";
}
