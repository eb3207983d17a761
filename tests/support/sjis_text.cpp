/*
 * Converts between UTF-8 and code page 932 with iconv, but maps the box characters by hand. Both
 * directions walk the bytes, pass the run before a box character to convert and then append the
 * box character themselves. run_start marks where the text not yet converted begins.
 */
#include "support/sjis_text.h"

#include <iconv.h>

#include <stdexcept>

namespace test_support {
namespace {

constexpr char32_t BOX_FIRST = 0x2500;  // 0x86 0xA2
constexpr char32_t BOX_LAST = 0x255A;   // 0x86 0xFC

// A run of text through iconv from one set to another; throws when it does not convert.
std::string convert(const char* to, const char* from, std::string_view text) {
  if (text.empty()) return "";
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("no converter to ") + to);
  // Four bytes for each input byte are enough both ways: a half-width katakana grows from one byte
  // to three.
  std::string out(text.size() * 4, '\0');
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* put = out.data();
  size_t out_left = out.size();
  const size_t done = iconv(cd, &in, &in_left, &put, &out_left);
  // Closed before the result is checked, so the throw below does not leak it.
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) {
    throw std::runtime_error(std::string("not convertible to ") + to + ": " + std::string(text));
  }
  out.resize(out.size() - out_left);
  return out;
}

// A box character's three UTF-8 bytes at text[i] as its code, else 0.
char32_t box_at(std::string_view text, size_t i) {
  if (i + 3 > text.size() || static_cast<unsigned char>(text[i]) != 0xE2) return 0;
  // E2 94 80 gives 0x2000 | 0x14 << 6 | 0, which is 0x2500.
  const char32_t code = 0x2000u | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                        (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
  return code >= BOX_FIRST && code <= BOX_LAST ? code : 0;
}

}  // namespace

std::string sjis(std::string_view utf8) {
  std::string out;
  size_t run_start = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char32_t box = box_at(utf8, i);
    if (box == 0) continue;
    out += convert("CP932", "UTF-8", utf8.substr(run_start, i - run_start));
    out += '\x86';
    out += static_cast<char>(0xA2u + (box - BOX_FIRST));
    // With the loop's own step this passes all three bytes.
    i += 2;
    run_start = i + 1;
  }
  return out + convert("CP932", "UTF-8", utf8.substr(run_start));
}

std::string utf8_of_sjis(std::string_view sjis_bytes) {
  std::string out;
  size_t run_start = 0;
  // A lead byte at the very end has no partner; it stays in the last run, where convert throws.
  for (size_t i = 0; i + 1 < sjis_bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(sjis_bytes[i]);
    const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    if (lead && byte != 0x86) ++i;  // its second byte may be 0x86
    if (byte != 0x86) continue;
    out += convert("UTF-8", "CP932", sjis_bytes.substr(run_start, i - run_start));
    // 0x86 0xA3 gives 0x2501, written as E2 94 81.
    const char32_t code = BOX_FIRST + static_cast<unsigned char>(sjis_bytes[i + 1]) - 0xA2u;
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
    ++i;
    run_start = i + 1;
  }
  return out + convert("UTF-8", "CP932", sjis_bytes.substr(run_start));
}

}  // namespace test_support
