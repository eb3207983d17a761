// The text of the report page: HTML escaping, digit grouping, the share of
// a bar, and numbers and texts appended as printf writes them.
#include "totalizer/outputs/page_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/text/format.h"
#include "totalizer/texts.h"

namespace {

// Checks the helpers that build the report page, mostly by tables of inputs and exact expected
// texts. Escaping, digit grouping, bar shares and section ids are each tested alone. The last test
// instead appends many pieces to one PageOut and the same pieces, made by platform::format, to a
// string, then compares the two once at the end.
const std::string FFFD = "\xEF\xBF\xBD";

// Input counts as plain text, never as markup: an "&amp;" already there is escaped again. A
// control gives one U+FFFD per character, not per byte, so the two bytes C2 85 yield one.
TEST(PageText, html_text_escapes_markup_and_replaces_controls) {
  struct Case {
    std::string text;
    std::string html;
  } cases[] = {
      {"books", "books"},
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
      {"&amp;", "&amp;amp;"},
      {"本の目録", "本の目録"},
      {FFFD + "x", FFFD + "x"},
      {"\x1B[31m", FFFD + "[31m"},
      {std::string("a\0b", 3), "a" + FFFD + "b"},
      {"\t\n\x7F", FFFD + FFFD + FFFD},
      {"\xC2\x85\xC2\x9F\xC2\xA0", FFFD + FFFD + "\xC2\xA0"},  // NEL and APC go, NBSP stays
  };
  for (const Case& c : cases) EXPECT_EQ(html_text(c.text), c.html) << c.text;
}

// INT64_MIN is the hard case, because its magnitude does not fit in int64_t and simply negating it
// would overflow.
TEST(PageText, grouped_puts_a_comma_between_groups_of_three_digits) {
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {526640, "526,640"},
      {-32768, "-32,768"},
      {4294967295, "4,294,967,295"},
      {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(grouped(c.value), c.text) << c.value;
}

// The value is clamped to 0..total before the share is worked out, so -5 of 10 reads 0.0%. Shares
// round to the nearest tenth with halves going up: 1 of 2000 is exactly 0.05% and gives 0.1%,
// while 1 of 2001 falls just below and gives 0.0%.
TEST(PageText, a_bar_holds_its_value_to_its_total_and_tells_its_share) {
  struct Case {
    int64_t value;
    uint32_t total;
    bool drawn;
    uint32_t part;
    const char* share;
  } cases[] = {
      {3, 8, true, 3, "37.5%"},
      {1, 3, true, 1, "33.3%"},
      {2, 3, true, 2, "66.7%"},
      {1, 2000, true, 1, "0.1%"},  // 0.05% rounds up
      {1, 2001, true, 1, "0.0%"},
      {0, 46, true, 0, "0.0%"},
      {46, 46, true, 46, "100.0%"},
      {-5, 10, true, 0, "0.0%"},                     // nothing below empty
      {1431852366, 196598, true, 196598, "100.0%"},  // a month above its wrapped year
      {4294967295, 4294967295, true, 4294967295, "100.0%"},
      {5, 0, false, 0, "--"},  // no total, no share
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.total));
    BarShare share = bar_share(c.value, c.total);
    EXPECT_EQ(share.drawn, c.drawn);
    EXPECT_EQ(share.part, c.part);
    EXPECT_EQ(share_text(share), c.share);
  }
}

// Repeats are counted per year, not over the whole list: the third 7 gets "-3" although another
// year's repeat may stand between. Years are int16_t, so 67560 wraps to 67560 - 65536 = 2024 and
// needs a suffix beside the real 2024. A negative year keeps its sign, hence the double hyphen.
TEST(PageText, a_year_shown_twice_keeps_its_id_first_and_then_gets_a_suffix) {
  struct Case {
    const char* label;
    std::vector<int16_t> years;  // in the page's order
    std::vector<std::string> ids;
  } cases[] = {
      {"no year", {}, {}},
      {"distinct years", {2024, 2023, -1}, {"year-2024", "year-2023", "year--1"}},
      {"67560 and 2024 both show 2024",
       {2024, 2024, 2023},
       {"year-2024", "year-2024-2", "year-2023"}},
      {"three of one year among others",
       {7, 2, 7, -32768, 7, 2},
       {"year-7", "year-2", "year-7-2", "year--32768", "year-7-3", "year-2-2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(year_section_ids(c.years), c.ids) << c.label;
}

// The page's numbers and its texts with one conversion, appended in place,
// against what printf writes for them.
TEST(PageText, numbers_and_filled_texts_are_what_printf_writes) {
  PageOut out(0);
  std::string expected;
  const int32_t signed_values[] = {
      0, 7, -1, std::numeric_limits<int16_t>::min(), 32767, std::numeric_limits<int32_t>::min()};
  for (int32_t value : signed_values) {
    // Each value goes in at both widths; the narrowing cast is repeated on the expected side, so
    // the smallest int32_t gives 0 in both.
    out << value << "|" << static_cast<int16_t>(value) << "|";
    expected += platform::format("%d|%d|", value, static_cast<int16_t>(value));
  }
  for (uint32_t value : {0u, 65535u, 4294967295u}) {
    out << value << "|";
    expected += platform::format("%u|", value);
    EXPECT_EQ(decimal(value), platform::format("%u", value));
  }
  namespace page = texts::utf8;
  for (const char* format : {page::PAGE_BOOKS_FORMAT, page::PAGE_YEN_FORMAT}) {
    out.fill(format, "1,234");
    expected += platform::format(format, "1,234");
  }
  for (const char* format : {page::PAGE_YEAR_FORMAT, page::PAGE_MONTH_FORMAT}) {
    // fill puts in a ready text, whereas printf is given the number itself; both must read the
    // same.
    out.fill(format, decimal(-32768));
    expected += platform::format(format, -32768);
  }
  // Even when filling by text, "%%" has to come out as a single percent sign.
  out.fill("100%% of %s", "books");
  expected += "100% of books";
  EXPECT_EQ(out.take(), expected);
}

}  // namespace
