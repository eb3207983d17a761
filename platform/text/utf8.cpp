#include "platform/text/utf8.h"

namespace platform::utf8 {

std::size_t lead_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The second byte's range depends on the first (this is what rules out
// overlong forms, surrogates and codes above U+10FFFF); every further byte
// is 0x80..0xBF.
std::size_t well_formed_length(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto first = static_cast<uint8_t>(bytes[0]);
  const std::size_t length = lead_length(first);
  if (length == 0 || bytes.size() < length) return 0;
  uint8_t low = 0x80, high = 0xBF;
  if (first == 0xE0) low = 0xA0;
  if (first == 0xED) high = 0x9F;
  if (first == 0xF0) low = 0x90;
  if (first == 0xF4) high = 0x8F;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (byte < low || byte > high) return 0;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

char32_t value_of(std::string_view bytes, std::size_t length) {
  constexpr uint8_t lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t value = static_cast<uint8_t>(bytes[0]) & lead_bits[length];
  for (std::size_t i = 1; i < length; ++i)
    value = value << 6 | (static_cast<uint8_t>(bytes[i]) & 0x3Fu);
  return value;
}

}  // namespace platform::utf8
