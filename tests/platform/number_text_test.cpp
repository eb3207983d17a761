/*
 * Checks two ways of turning text into a number, plus the blank test, each through a table or a
 * sweep of inputs. value_of is lenient: it passes over leading blanks, takes one sign, stops at
 * the first byte that is no digit and gives 0 when there was none. decimal_in_range is strict: one
 * stray byte or a value outside the bounds refuses the whole text.
 */
#include "platform/text/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using platform::number_text::value_of;

TEST(NumberText, reads_a_number_as_atoi_does) {
  // value: what the 32-bit result means (a negative one as its two's
  // complement); setup keeps its low 16 bits as a signed number.
  const struct {
    // A view carries its own length, so the cases with a NUL inside reach value_of with the byte
    // after it.
    std::string_view text;
    // 64 bits wide because the last two values do not fit in 32.
    int64_t value;
  } cases[] = {
      {"42", 42},
      {"1500\n", 1500},
      {"65535", 65535},
      {"", 0},
      {"\n", 0},
      {"?", 0},
      {"abc", 0},
      {"\t\n\v\f\r 42", 42},
      {" +12ab\n", 12},
      {"12 34", 12},
      {"-7", -7},
      {"+8", 8},
      {"--1", 0},
      {"+-1", 0},
      {"- 1", 0},
      {"\x82\x50", 0},  // a full-width digit is no digit
      {"\b1", 0},       // below TAB: no blank
      {"\x0e"
       "1",
       0},  // above CR: no blank
      {std::string_view("7\0"
                        "8",
                        3),
       7},  // the text ends at its first NUL
      {std::string_view("\0"
                        "8",
                        2),
       0},
      {"99999999999", 99999999999 % 4294967296},  // modulo 2^32, no overflow trap
      {"-2147483649", -2147483649},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    // The cast reduces modulo 2^32: -7 becomes 4294967289, and -2147483649 becomes 2147483647.
    EXPECT_EQ(value_of(c.text), static_cast<uint32_t>(c.value));
  }
}

TEST(NumberText, blanks_are_the_six_of_the_c_library) {
  // An int counter can reach 256 and end the loop; an 8-bit one would wrap to 0 first.
  for (int c = 0; c < 256; ++c) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    EXPECT_EQ(platform::number_text::is_blank(static_cast<char>(c)), blank) << c;
  }
}

}  // namespace

namespace {

TEST(NumberText, a_command_line_number_is_whole_decimal_within_its_range) {
  using platform::number_text::decimal_in_range;
  const struct {
    const char* label;
    std::string_view text;
    // Both bounds belong to the range: 256 and -99 are accepted, 257 and -100 are not.
    int lowest, highest;
    bool with_sign;
    // nullopt means refused, which keeps a refusal apart from a number that is 0.
    std::optional<int> value;
  } cases[] = {
      {"plain", "4", 1, 256, false, 4},
      {"leading zeros, any number", "0000000000000000000000004", 1, 256, false, 4},
      {"the highest", "256", 1, 256, false, 256},
      {"above", "257", 1, 256, false, std::nullopt},
      {"below", "0", 1, 256, false, std::nullopt},
      {"zeros only, below", "0000", 1, 256, false, std::nullopt},
      {"huge, no overflow", "99999999999999999999999", 1, 256, false, std::nullopt},
      {"empty", "", 1, 256, false, std::nullopt},
      {"a sign where none is taken", "+4", 1, 256, false, std::nullopt},
      {"a blank", " 4", 1, 256, false, std::nullopt},
      {"a letter after", "4x", 1, 256, false, std::nullopt},
      {"signed, negative with zeros", "-0000099", -99, 999, true, -99},
      {"signed, plus", "+7", -99, 999, true, 7},
      {"signed, below", "-100", -99, 999, true, std::nullopt},
      {"a sign alone", "-", -99, 999, true, std::nullopt},
      {"two signs", "--5", -99, 999, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(decimal_in_range(c.text, c.lowest, c.highest, c.with_sign), c.value);
  }
}

}  // namespace
