// Arbitrary bytes as a number line: the platform's number conversion (the
// catalogue's number lines, and setup's number entry, which keeps its low
// 16 bits) against a conversion worked out here on its own: blanks
// skipped, one sign, digits up to the first other byte, the value modulo
// 2^32. The text ends at its first NUL, as a line does for its reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text/number_text.h"

namespace {

uint32_t reference_value(const std::string& text) {
  size_t at = 0;
  const std::string blanks(" \t\n\v\f\r");
  while (at < text.size() && blanks.find(text[at]) != std::string::npos) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  uint64_t value = 0;  // kept below 2^32 after each digit
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = (value * 10 + static_cast<uint64_t>(text[at] - '0')) % (uint64_t{1} << 32);
  }
  if (negative) value = ((uint64_t{1} << 32) - value) % (uint64_t{1} << 32);
  return static_cast<uint32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));  // what a C string holds
  uint32_t expected = reference_value(text);
  if (platform::number_text::value_of(text.c_str()) != expected) std::abort();
  return 0;
}
