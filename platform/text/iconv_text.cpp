// iconv over whole strings, one stand-in per byte or character it cannot take.
#include "platform/text/iconv_text.h"

#include <iconv.h>

#include <cerrno>

namespace platform::iconv_text {
namespace {

// The bytes of the character of set `from` at text: iconv stops at the start
// of a character that the target lacks, which is skipped whole; 1 for a byte
// that starts no character.
size_t character_length(const char* from, char* text, size_t left) {
  iconv_t probe = iconv_open("UTF-32LE", from);
  if (probe == reinterpret_cast<iconv_t>(-1)) return 1;
  char* in = text;
  char one[4];
  char* out = one;
  size_t out_left = sizeof one;
  iconv(probe, &in, &left, &out, &out_left);
  iconv_close(probe);
  return out_left == 0 && in > text ? static_cast<size_t>(in - text) : 1;
}

}  // namespace

Converted convert(const char* from, const char* to, std::string_view text,
                  std::string_view stand_in, bool hold_unfinished) {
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
    const int error = errno;
    result.text.append(buffer, static_cast<size_t>(out - buffer));
    if (r != static_cast<size_t>(-1)) {
      if (r > 0) result.complete = false;  // glibc counts irreversible replacements here
      continue;
    }
    if (error == E2BIG) continue;
    if (error == EINVAL && hold_unfinished) break;
    // EILSEQ (a byte it cannot take, or a character the target lacks) or a
    // character cut by the end: one stand-in, and on past it.
    const size_t skip = error == EILSEQ ? character_length(from, in, in_left) : 1;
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
