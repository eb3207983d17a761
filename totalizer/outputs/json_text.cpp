#include "totalizer/outputs/json_text.h"

#include <langinfo.h>

#include <cstdint>
#include <cstdio>

#include "platform/text/iconv_text.h"
#include "platform/text/sjis.h"
#include "platform/text/utf8.h"

namespace {

constexpr char REPLACEMENT[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

}  // namespace

std::string valid_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    std::size_t length = platform::utf8::well_formed_length(bytes);
    if (length == 0) {
      text += REPLACEMENT;
      length = 1;
    } else {
      text.append(bytes.substr(0, length));
    }
    bytes.remove_prefix(length);
  }
  return text;
}

std::string name_as_utf8(std::string_view name) {
  if (platform::sjis::locale_is_shift_jis()) return platform::sjis::plain_utf8(name);
  if (platform::sjis::locale_is_utf8()) return valid_utf8(name);
  // The converter's output is UTF-8; valid_utf8 also covers a converter
  // that cannot be opened, which gives the bytes as they are.
  return valid_utf8(
      platform::iconv_text::convert(nl_langinfo(CODESET), "UTF-8", name, REPLACEMENT).text);
}

namespace {

// "\u00XX" for a control character.
std::string unicode_escape(unsigned code) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04X", code);
  return escape;
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string literal = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    uint8_t next = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : 0;
    if (static_cast<uint8_t>(c) == 0xC2 && next >= 0x80 && next <= 0x9F) {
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
        if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
          literal += unicode_escape(static_cast<uint8_t>(c));
        } else {
          literal += c;
        }
    }
  }
  return literal + "\"";
}
