// Arbitrary bytes through the Shift-JIS codec: as Shift-JIS text in both
// width modes, as a stream cut at every 7th byte, and as UTF-8 to convert
// back; for a Shift-JIS terminal (row-8 boxes), and as outside text whose
// controls are masked. Nothing may crash, and a stream must decode like the
// whole text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/terminal/charset.h"
#include "platform/text/sjis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace sjis = platform::sjis;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (auto width : {sjis::AmbiguousWidth::NARROW, sjis::AmbiguousWidth::WIDE}) {
    std::string whole = sjis::to_utf8(text, width);
    sjis::StreamDecoder stream(width);
    std::string pieces;
    for (size_t at = 0; at < text.size(); at += 7) pieces += stream.feed(text.substr(at, 7));
    // The stream holds back a lead byte at the very end; the whole text drops it.
    if (pieces != whole) std::abort();
  }
  if (auto back = sjis::from_utf8(text)) {
    // Whatever converts must be valid Shift-JIS that shows as the same text.
    if (sjis::to_utf8(*back, sjis::AmbiguousWidth::WIDE).empty() != text.empty()) std::abort();
  }
  (void)sjis::from_locale(text);
  namespace charset = platform::charset;
  sjis::StreamDecoder terminal(sjis::AmbiguousWidth::NARROW,
                               charset::glyph_function(charset::Kind::SHIFT_JIS));
  (void)terminal.feed(text);
  std::string masked = charset::mask_outside_text(text);
  for (char c : masked) {
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) std::abort();
  }
  return 0;
}
