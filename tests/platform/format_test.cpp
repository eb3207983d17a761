/*
 * Checks that platform::format returns the text printf would, for results on both sides of 255
 * bytes and for one with a zero byte inside.
 */
#include "platform/text/format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Format, gives_what_printf_writes_at_any_length) {
  const std::string long_text(1000, 'x');
  const struct {
    const char* label;
    std::string got;
    std::string want;
  } cases[] = {
      {"fields as the table writes them", platform::format("%2d|%6ld|%4d", 7, 1234567L, -5),
       " 7|1234567|  -5"},
      {"255 bytes, the last that fits the first try",
       platform::format("%s", std::string(255, 'a').c_str()), std::string(255, 'a')},
      {"256 bytes", platform::format("%s", std::string(256, 'b').c_str()), std::string(256, 'b')},
      {"1000 bytes", platform::format("<%s>", long_text.c_str()), "<" + long_text + ">"},
      {"a zero byte written by %c", platform::format("a%cb", 0), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Comparing std::string objects counts length as well, so a result cut at the zero byte, "a"
    // instead of three bytes, would fail.
    EXPECT_EQ(c.got, c.want);
  }
}

}  // namespace
