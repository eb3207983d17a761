#include "totalizer/outputs/name_text.h"

#include <langinfo.h>

#include "platform/text/iconv_text.h"
#include "platform/text/sjis.h"
#include "platform/text/utf8.h"

std::string valid_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    std::size_t length = platform::utf8::well_formed_length(bytes);
    if (length == 0) {
      text += platform::utf8::REPLACEMENT;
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
  return valid_utf8(platform::iconv_text::convert(nl_langinfo(CODESET), "UTF-8", name,
                                                  platform::utf8::REPLACEMENT)
                        .text);
}
