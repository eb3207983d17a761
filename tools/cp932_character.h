// The character the C library's "CP932" converter decodes one double-byte
// code into: the rule the build's table is made by (make_cp932_table) and
// the test of that table checks it by. Uses iconv alone.
#ifndef TOOLS_CP932_CHARACTER_H_
#define TOOLS_CP932_CHARACTER_H_

#include <iconv.h>

#include <cstddef>

namespace cp932_character {

// The one character cd (UTF-32LE from CP932) decodes lead and trail into;
// 0 for none, for more than one and for a private-use one (U+E000..U+F8FF,
// the user-defined rows).
inline char32_t decoded(iconv_t cd, int lead, int trail) {
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  unsigned char out[8] = {};
  char* in_ptr = in;
  char* out_ptr = reinterpret_cast<char*>(out);
  std::size_t in_left = sizeof in;
  std::size_t out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) return 0;
  if (in_left != 0 || sizeof out - out_left != 4) return 0;  // one character, no more
  const char32_t c = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
  return c >= 0xE000 && c <= 0xF8FF ? 0 : c;
}

}  // namespace cp932_character

#endif  // TOOLS_CP932_CHARACTER_H_
