#include "setup/locale_text.h"

#include <langinfo.h>

#include "platform/text/iconv_text.h"
#include "platform/text/sjis.h"

namespace locale_text {

std::string to_locale(std::string_view sjis) {
  if (platform::sjis::locale_is_shift_jis()) return std::string(sjis);
  const std::string utf8 = platform::sjis::plain_utf8(sjis);
  if (platform::sjis::locale_is_utf8()) return utf8;
  return platform::iconv_text::convert("UTF-8", nl_langinfo(CODESET), utf8, "?").text;
}

namespace {

// Every byte or pair a character, one that comes back the same through
// UTF-8 (as a value read back from tovix.ini must).
bool is_whole_sjis(std::string_view text) {
  return platform::sjis::from_utf8(platform::sjis::plain_utf8(text)) == std::string(text);
}

}  // namespace

std::optional<std::string> from_locale(std::string_view text) {
  if (platform::sjis::locale_is_shift_jis()) {
    if (!is_whole_sjis(text)) return std::nullopt;
    return std::string(text);
  }
  if (platform::sjis::locale_is_utf8()) return platform::sjis::from_utf8(text);
  const platform::iconv_text::Converted utf8 =
      platform::iconv_text::convert(nl_langinfo(CODESET), "UTF-8", text, "");
  // An incomplete conversion is refused here, where to_locale settles for "?".
  if (!utf8.complete) return std::nullopt;
  return platform::sjis::from_utf8(utf8.text);
}

}  // namespace locale_text
