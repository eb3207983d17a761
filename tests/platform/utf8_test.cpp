// UTF-8 sequence lengths at the edges of what is well formed.
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using platform::utf8::well_formed_length;

TEST(Utf8, well_formed_length_takes_shortest_forms_only) {
  struct Case {
    std::string_view bytes;
    std::size_t length;
  } cases[] = {
      {"A", 1},
      {"\xC2\x80", 2},          // U+0080
      {"\xC1\xBF", 0},          // overlong U+007F
      {"\xE0\xA0\x80", 3},      // U+0800
      {"\xE0\x9F\xBF", 0},      // overlong U+07FF
      {"\xED\x9F\xBF", 3},      // U+D7FF
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF0\x90\x80\x80", 4},  // U+10000
      {"\xF0\x8F\xBF\xBF", 0},  // overlong U+FFFF
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xE3\x81", 0},          // ended early
      {"\x80", 0},              // a continuation byte
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(well_formed_length(c.bytes), c.length);
  }
}

TEST(Utf8, value_of_decodes_each_length) {
  EXPECT_EQ(platform::utf8::value_of("A", 1), U'A');
  EXPECT_EQ(platform::utf8::value_of("\xC3\xA9", 2), U'\u00E9');
  EXPECT_EQ(platform::utf8::value_of("\xE2\x94\x80", 3), U'\u2500');
  EXPECT_EQ(platform::utf8::value_of("\xF0\x9F\x98\x80", 4), U'\U0001F600');
}

}  // namespace
