// Names as valid UTF-8 and strings as JSON literals, for the JSON tally.
#include "totalizer/outputs/json_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <random>
#include <string>

#include "support/test_locales.h"
#include "totalizer/outputs/name_text.h"

namespace {

// Runs valid_utf8, name_as_utf8 and json_string over tables of inputs with the exact bytes
// expected back, and valid_utf8 over random bytes as well. The first two compare both sides
// through hex(), so that a mismatch shows the bytes themselves. The locale cases each switch the
// locale before converting. In the expected texts this constant, U+FFFD as its three UTF-8 bytes,
// stands wherever a byte was rejected.
const std::string FFFD = "\xEF\xBF\xBD";

std::string hex(const std::string& bytes) {
  std::string text;
  // Holds two hex digits, the space and the terminating null.
  char two[4];
  // The unsigned type matters: a signed char of 0xE7 would be widened to a negative int and print
  // as ffffffe7, cut to "fff" by the buffer.
  for (unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02x ", c);
    text += two;
  }
  return text;
}

// A broken sequence gives one U+FFFD for each of its bytes, not one for the whole: the surrogate
// ED A0 80 becomes three. A byte that is valid by itself survives after a broken lead, so
// Shift-JIS 94 4C keeps its 4C as "L".
TEST(ValidUtf8, keeps_well_formed_sequences_and_replaces_each_other_byte) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"ascii and controls", "a\"\\\x01\x7f", "a\"\\\x01\x7f"},
      {"two, three and four bytes", "\xC3\xA9\xE7\x8C\xAB\xF0\x9F\x98\x80",
       "\xC3\xA9\xE7\x8C\xAB\xF0\x9F\x98\x80"},
      {"the edges",
       "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      {"a stray continuation byte", "a\x80z", "a" + FFFD + "z"},
      {"bytes that begin nothing", "\xFF\xFE\xC0\xC1\xF5", FFFD + FFFD + FFFD + FFFD + FFFD},
      {"overlong forms", "\xC0\xAF\xE0\x80\xAF", FFFD + FFFD + FFFD + FFFD + FFFD},
      {"a surrogate", "\xED\xA0\x80", FFFD + FFFD + FFFD},
      {"above U+10FFFF", "\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},
      {"cut short at the end", "x\xE7\x8C", "x" + FFFD + FFFD},
      {"cut short before ascii", "\xE7.tqv", FFFD + ".tqv"},
      {"Shift-JIS bytes", "\x94\x4C.tqv", FFFD + "L.tqv"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(hex(valid_utf8(c.bytes)), hex(c.text));
  }
}

TEST(ValidUtf8, gives_text_it_leaves_as_it_is_for_any_bytes) {
  // Random bytes, weighted toward the lead and continuation bytes where the
  // edges lie: the result is valid UTF-8, so a second pass changes nothing,
  // and it is never shorter than the bytes' valid part.
  std::mt19937 random(14u);
  const uint8_t interesting[] = {0x00, 0x1F, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  for (int trial = 0; trial < 20000; ++trial) {
    std::string bytes;
    // Lengths run from 0 to 11, so the empty string is tried too.
    for (auto n = random() % 12; n > 0; --n) {
      // About half the bytes come from the table and the rest from the full range; sizeof gives
      // the number of entries because each is one byte.
      bytes += static_cast<char>(random() % 2 ? interesting[random() % sizeof interesting]
                                              : random() % 256);
    }
    std::string text = valid_utf8(bytes);
    ASSERT_EQ(valid_utf8(text), text) << hex(bytes);
    // A kept byte stays one byte and a rejected one grows to three, so the length can't shrink.
    ASSERT_GE(text.size(), bytes.size()) << hex(bytes);
  }
}

// The first three bytes of the UTF-8 name, 94 4C in Shift-JIS and C7 AD in EUC-JP are the same
// character, so all cases expect the same text. The FF is valid in none of these encodings and
// becomes U+FFFD.
TEST(NameAsUtf8, reads_the_name_in_the_locale_encoding) {
  SKIP_WITHOUT_JAPANESE_LOCALES();
  using test_support::LocaleKind;
  struct Case {
    LocaleKind kind;
    std::string name;
    std::string utf8;
  } cases[] = {
      {LocaleKind::UTF8, "\xE7\x8C\xAB\xFF.tqv", "\xE7\x8C\xAB" + FFFD + ".tqv"},
      {LocaleKind::C, "\xE7\x8C\xAB\xFF.tqv",
       "\xE7\x8C\xAB" + FFFD + ".tqv"},  // C is taken as UTF-8
      {LocaleKind::SHIFT_JIS, "\x94\x4C\xFF.tqv", "\xE7\x8C\xAB" + FFFD + ".tqv"},
      {LocaleKind::EUC_JP, "\xC7\xAD\xFF.tqv", "\xE7\x8C\xAB" + FFFD + ".tqv"},
  };
  for (const Case& c : cases) {
    test_support::TestLocale locale = test_support::test_locale(c.kind);
    SCOPED_TRACE(locale.label);
    // Must come before the conversion: name_as_utf8 is passed only the name, so the encoding has
    // to come from the locale.
    test_support::ScopedCtype ctype(locale.name);
    ASSERT_TRUE(ctype.ok()) << "no such locale, and localedef could not make one";
    EXPECT_EQ(hex(name_as_utf8(c.name)), hex(c.utf8));
  }
}

TEST(JsonString, escapes_quotes_backslashes_and_every_control_character) {
  struct Case {
    std::string text;
    std::string literal;
  } cases[] = {
      {"", "\"\""},
      {"books.tqv", "\"books.tqv\""},
      {"a\"b", "\"a\\\"b\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string("\x00\x01\x1b\x1f", 4), "\"\\u0000\\u0001\\u001B\\u001F\""},
      {"/ ~", "\"/ ~\""},  // the solidus needs no escape
      // DEL and the C1 controls could drive a terminal: escaped as well.
      {"\x7f\xC2\x80\xC2\x9B[2J\xC2\x9F", "\"\\u007F\\u0080\\u009B[2J\\u009F\""},
      {"\xC2\xA0\xC2\xBF\xC3\x80", "\"\xC2\xA0\xC2\xBF\xC3\x80\""},  // not C1: as they are
      {"\xE7\x8C\xAB" + FFFD, "\"\xE7\x8C\xAB" + FFFD + "\""},
  };
  for (const Case& c : cases) {
    // Labelled in hex because the texts contain raw control characters.
    SCOPED_TRACE(hex(c.text));
    EXPECT_EQ(json_string(c.text), c.literal);
  }
}

}  // namespace
