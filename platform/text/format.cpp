/*
 * Formats into a stack buffer, then again into the string itself when the text does not fit.
 */
#include "platform/text/format.h"

#include <cstdio>

namespace platform {

std::string vformat(const char* format, va_list args) {
  va_list again;
  // The first pass uses up args; a second needs this copy.
  va_copy(again, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, args);
  std::string text;
  if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
    text.assign(small, static_cast<size_t>(n));
  } else if (n >= 0) {
    // 256 characters need 257 bytes with the NUL, which the last resize drops.
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return text;
}

std::string format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  return text;
}

}  // namespace platform
