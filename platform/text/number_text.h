// Numbers written as text, read as the C library's atoi reads them: the one
// conversion of the catalogue's number lines and of setup's number entry.
// Defined here, inline, since the catalogue reader converts seven lines of
// every record with it.
#ifndef PLATFORM_NUMBER_TEXT_H_
#define PLATFORM_NUMBER_TEXT_H_

#include <cstdint>
#include <optional>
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

// The value of text when the whole of it is a decimal number from lowest to
// highest: with one "+" or "-" first where signs are taken, then digits
// only, any number of leading zeros among them; nullopt for anything else
// (a blank, an empty text, a value outside the range). The one reading of a
// number given on a command line.
constexpr std::optional<int> decimal_in_range(std::string_view text, int lowest, int highest,
                                              bool with_sign) {
  bool negative = false;
  if (with_sign && !text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > int64_t{1} << 32) value = int64_t{1} << 32;  // beyond any range; no overflow
  }
  if (negative) value = -value;
  if (value < lowest || value > highest) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace platform::number_text

#endif  // PLATFORM_NUMBER_TEXT_H_
