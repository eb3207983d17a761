// Numbers written as text, read as the C library's atoi reads them: the one
// conversion of the catalogue's number lines and of setup's number entry.
// Defined here, inline, since the catalogue reader converts seven lines of
// every record with it.
#ifndef PLATFORM_NUMBER_TEXT_H_
#define PLATFORM_NUMBER_TEXT_H_

#include <cstdint>
#include <string_view>

namespace platform::number_text {

// True for the blanks a number may begin with: space, TAB, LF, VT, FF, CR.
constexpr bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The number text begins with (its bytes up to its first NUL, if any):
// leading blanks skipped, one optional sign, then decimal digits up to the
// first other byte; 0 without digits. Computed modulo 2^32, never trapping
// on overflow: a 16-bit field keeps the low bits, a signed one reads the
// value as its two's complement.
constexpr uint32_t value_of(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end && is_blank(*at)) ++at;
  const bool negative = at < end && *at == '-';
  if (at < end && (*at == '+' || *at == '-')) ++at;
  uint32_t value = 0;
  for (; at < end && *at >= '0' && *at <= '9'; ++at)
    value = value * 10u + static_cast<uint32_t>(*at - '0');
  return negative ? 0u - value : value;
}

}  // namespace platform::number_text

#endif  // PLATFORM_NUMBER_TEXT_H_
