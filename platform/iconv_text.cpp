// iconv over whole strings, one stand-in per byte or character it cannot take.
#include "platform/iconv_text.h"

#include <iconv.h>

#include <cerrno>

namespace platform::iconv_text {

Converted convert(const char* from, const char* to, std::string_view text, std::string_view stand_in,
                  bool hold_unfinished) {
  Converted result;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    result.text = std::string(text);
    result.used = text.size();
    result.complete = false;
    return result;
  }
  char* in = const_cast<char*>(text.data());  // iconv does not write the input
  size_t in_left = text.size();
  char buffer[256];
  while (in_left > 0) {
    char* out = buffer;
    size_t out_left = sizeof buffer;
    size_t r = iconv(cd, &in, &in_left, &out, &out_left);
    result.text.append(buffer, static_cast<size_t>(out - buffer));
    if (r != static_cast<size_t>(-1)) {
      if (r > 0) result.complete = false;  // glibc counts irreversible replacements here
      continue;
    }
    if (errno == E2BIG) continue;
    if (errno == EINVAL && hold_unfinished) break;
    // EILSEQ (a byte it cannot take, or a character the target lacks) or a
    // character cut by the end: one stand-in, and on after one byte (for a
    // character that decodes but cannot be encoded, after that character:
    // iconv leaves `in` at its start, so skip its bytes as a whole).
    size_t skip = 1;
    if (errno == EILSEQ) {
      iconv_t probe = iconv_open("UTF-32LE", from);
      if (probe != reinterpret_cast<iconv_t>(-1)) {
        char* p = in;
        size_t p_left = in_left;
        char one[4];
        char* o = one;
        size_t o_left = sizeof one;
        iconv(probe, &p, &p_left, &o, &o_left);
        if (o_left == 0) skip = static_cast<size_t>(p - in);
        iconv_close(probe);
      }
    }
    result.text += stand_in;
    result.complete = false;
    in += skip;
    in_left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* out = buffer;
  size_t out_left = sizeof buffer;
  iconv(cd, nullptr, nullptr, &out, &out_left);  // shift sequences back to the initial state
  result.text.append(buffer, static_cast<size_t>(out - buffer));
  result.used = text.size() - in_left;
  iconv_close(cd);
  return result;
}

}  // namespace platform::iconv_text
