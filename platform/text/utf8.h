// UTF-8 sequences, worked out in one place for the codec, the terminal's key
// decoder and the data output.
#ifndef PLATFORM_UTF8_H_
#define PLATFORM_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::utf8 {

// U+FFFD, the replacement character, in UTF-8: what stands for a byte or a
// character that cannot be shown.
inline constexpr char REPLACEMENT[] = "\xEF\xBF\xBD";

// Bytes of the sequence that lead begins: 1 for ASCII, 2 for C2..DF, 3 for
// E0..EF, 4 for F0..F4; 0 for a byte that begins none (a continuation byte,
// C0, C1, F5..FF).
std::size_t lead_length(uint8_t lead);

// Length of the well-formed sequence at the start of bytes, or 0 when none
// is there (bytes empty or ended early, a bad continuation byte, an overlong
// form, a surrogate or a code above U+10FFFF).
std::size_t well_formed_length(std::string_view bytes);

// The character of a well-formed sequence of length bytes at the start of
// bytes (as well_formed_length gave it).
char32_t value_of(std::string_view bytes, std::size_t length);

}  // namespace platform::utf8

#endif  // PLATFORM_UTF8_H_
