// The year table as data: its 23 lines against the fixtures, its layout in
// columns, the bar rule, and the years and totals of a view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/files/file_replace.h"
#include "platform/terminal/display.h"
#include "platform/text/sjis.h"
#include "support/sjis_text.h"
#include "totalizer/browser/console.h"
#include "year_view_scenarios.h"

namespace {

using year_view_test::Scenario;

using test_support::utf8_of_sjis;

// The screen's 23 lines of the scenario's view.
std::vector<std::string> screen_lines(const Scenario& scenario) {
  const IndexedTally tally = year_view_test::tally_of(scenario);
  YearTableView view =
      year_table_view(tally, year_view_test::undated_flag(scenario), scenario.position);
  std::vector<std::string> lines = year_table_lines(view, "\n\r");
  lines.push_back(key_help_line("\n\r"));
  return lines;
}

// Columns on the PC-98 screen: a double-byte character takes two.
struct Layout {
  int width = 0;
  std::vector<int> rules;  // 1-based columns where a vertical rule or joint starts
};

// Walks Shift_JIS text by lead bytes: 0x81 to 0x9F and 0xE0 to 0xFC start a two-byte character,
// anything else is one column. The line must hold whole characters, as the byte after a lead byte
// is read unchecked, and callers cut off the line end first, since its two bytes would count as
// columns.
Layout layout_of(const std::string& line) {
  static const std::vector<unsigned char> vertical = {0xA4, 0xA5, 0xB1, 0xB5, 0xB9, 0xBD, 0xC2,
                                                      0xC5, 0xCA, 0xCD, 0xD1, 0xD9, 0xDE, 0xE1};
  Layout layout;
  for (size_t i = 0; i < line.size(); ++i) {
    auto byte = static_cast<unsigned char>(line[i]);
    if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
      auto trail = static_cast<unsigned char>(line[i + 1]);
      // The column is noted before the width grows, so it is the left half of the character,
      // counted from 1: a rule at the very start would be 1.
      if (byte == 0x86 && std::find(vertical.begin(), vertical.end(), trail) != vertical.end())
        layout.rules.push_back(layout.width + 1);
      layout.width += 2;
      // Skips the second byte, which may itself lie in the lead range and would then be counted as
      // another character.
      ++i;
    } else {
      layout.width += 1;
    }
  }
  return layout;
}

TEST(YearTableLines, every_view_matches_its_fixture) {
  for (const Scenario& scenario : year_view_test::scenarios()) {
    SCOPED_TRACE(scenario.name);
    std::vector<std::string> lines = screen_lines(scenario);
    std::vector<std::string> expected =
        year_view_test::fixture_lines(std::string(scenario.name) + ".txt");
    // Both sizes are asserted because the loop uses one index for both lists.
    ASSERT_EQ(lines.size(), 23u);
    ASSERT_EQ(expected.size(), 23u);
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i + 1));
      // Guards the size() - 2 below, which would wrap round to a huge number on a shorter line.
      ASSERT_GE(lines[i].size(), 2u);
      EXPECT_EQ(lines[i].substr(lines[i].size() - 2), "\n\r");
      EXPECT_EQ(utf8_of_sjis(lines[i].substr(0, lines[i].size() - 2)), expected[i]);
    }
  }
}

TEST(YearTableLines, boxes_are_78_columns_wide_with_straight_rules) {
  const std::vector<int> grand_total_rules = {3, 13, 27, 41, 77};
  // A rule is two columns wide, so the last one, at 77, ends the box at 78. Between 41 and 59, and
  // between 59 and 77, 16 columns remain, the length of one bar_text.
  const std::vector<int> year_box_rules = {3, 13, 27, 41, 59, 77};
  for (const Scenario& scenario : year_view_test::scenarios()) {
    if (std::string(scenario.name) == "seven_digits") continue;  // widened on purpose
    SCOPED_TRACE(scenario.name);
    std::vector<std::string> lines = screen_lines(scenario);
    // Leaves out the first line and the key help, which belong to no box. Indexes 1 to 3 are the
    // grand total box, 4 to 21 the year box.
    for (size_t i = 1; i < 22; ++i) {
      SCOPED_TRACE("line " + std::to_string(i + 1));
      Layout layout = layout_of(lines[i].substr(0, lines[i].size() - 2));
      EXPECT_EQ(layout.width, 78);
      EXPECT_EQ(layout.rules, i < 4 ? grand_total_rules : year_box_rules);
    }
  }
}

TEST(YearTableLines, seven_digit_numbers_widen_and_push_the_rest_right) {
  const Scenario& scenario = year_view_test::scenario_named("seven_digits");
  std::vector<std::string> lines = screen_lines(scenario);
  // Line 3: 1234567 books and 98765432 yen, one and two columns too many.
  EXPECT_EQ(layout_of(lines[2].substr(0, lines[2].size() - 2)).width, 81);
  // July: 1234567 yen; the total: 11234566 yen.
  EXPECT_EQ(layout_of(lines[13].substr(0, lines[13].size() - 2)).width, 79);
  // 1234567 + 9999999 = 11234566 has eight digits, two more than the field, so the 78 columns
  // become 80.
  EXPECT_EQ(layout_of(lines[20].substr(0, lines[20].size() - 2)).width, 80);
}

TEST(BarRule, cells_are_the_integer_share_of_sixteen) {
  struct Case {
    int64_t value;
    uint32_t total;
    const char* bar;
  };
  // A bar has value * 16 / total cells, rounded down and padded with blanks to 16: 1000 of 3000
  // gives 5.33, so five. The largest values times 16 no longer fit in 32 bits. 700000000 of
  // 500000000 would come to 22 cells and must stop at 16.
  const Case cases[] = {
      {3, 3, "****************"},        // all of the year's books
      {0, 3, "                "},        // a month without books
      {1, 3, "*****           "},        // 16 / 3 = 5.33
      {1, 17, "                "},       // below one sixteenth
      {1, 16, "*               "},       // exactly one sixteenth
      {1500, 3000, "********        "},  // half
      {1000, 3000, "*****           "},
      {15, 16, "*************** "},
      {4294967295, 4294967295, "****************"},
      {2147483648, 4294967295, "********        "},
      {5, 0, "                "},  // a total of 0 has no ratio: blank
      {0, 0, "                "},
      {-3, 10, "                "},                // a count past 32767 reads negative
      {700000000, 500000000, "****************"},  // a wrapped sum: the bar is full
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.total));
    EXPECT_EQ(bar_text(c.value, c.total), c.bar);
  }
}

TEST(BarRule, integer_form_equals_the_floating_share) {
  // Extended-precision quotient, rounded to double, times 16, truncated.
  for (uint32_t total = 1; total <= 400; ++total) {
    for (uint32_t value = 0; value <= total; ++value) {
      long double quotient = static_cast<long double>(value) / total;
      auto floating = static_cast<int>(static_cast<double>(quotient) * 16.0f);
      // Stops at the first mismatch, as a wrong rule could otherwise fail for many of the roughly
      // 80,000 pairs. Totals start at 1 because the floating form would divide by 0.
      ASSERT_EQ(bar_cells(value, total), floating) << value << " of " << total;
    }
  }
  for (uint32_t total : {65535u, 1000003u, 4294967295u}) {
    // Picks values next to a change of cells. For 65535, total / 16 is 4095 and gives no cell,
    // while 4096 gives one; total - 1 must still give 15 and only the total itself 16.
    for (uint32_t value : {total / 16, total / 16 + 1, total / 3, total - 1, total}) {
      long double quotient = static_cast<long double>(value) / total;
      auto floating = static_cast<int>(static_cast<double>(quotient) * 16.0f);
      EXPECT_EQ(bar_cells(value, total), floating) << value << " of " << total;
    }
  }
}

TEST(YearTableView, years_and_totals_of_a_view) {
  const Scenario& gaps = year_view_test::scenario_named("year_with_gaps");
  const IndexedTally tally = year_view_test::tally_of(gaps);
  YearTableView view = year_table_view(tally, 0, 1);
  EXPECT_TRUE(view.has_years);
  EXPECT_EQ(view.first_year, 2023);
  EXPECT_EQ(view.last_year, 2024);
  EXPECT_EQ(view.shown_year, 2023);
  // The totals are those of the year shown, 1000 + 1500 + 500 yen for three books, not the
  // scenario's grand totals of 6 and 4000.
  EXPECT_EQ(view.total_count, 3);
  EXPECT_EQ(view.total_amount, 3000u);

  view = year_table_view(tally, 1, 0);
  EXPECT_EQ(view.first_year, 2023);  // the same in every view
  EXPECT_EQ(view.last_year, 2024);
  EXPECT_EQ(view.total_count, 0);  // the undated cell's count less 1
}

TEST(YearTableView, year_with_no_book_in_months_1_to_12_has_blank_bars) {
  // Month part 13 still makes 2021 a year that can be shown, but its 500 yen and 2 books enter
  // neither total. Both bars then have a total of 0 and must come out blank rather than divide by
  // it.
  const IndexedTally tally = year_view_test::tally_of({{0, 0, 1}, {202113, 500, 2}});
  YearTableView view = year_table_view(tally, 0, 1);
  EXPECT_EQ(view.total_count, 0);
  EXPECT_EQ(view.total_amount, 0u);
  for (const std::string& line : year_table_lines(view, "\n"))
    EXPECT_EQ(line.find('*'), std::string::npos);
}

TEST(YearTableView, year_above_32767_shows_its_low_16_bits) {
  // The year of a key is taken as a signed 16-bit number.
  const IndexedTally tally = year_view_test::tally_of({{0, 0, 1}, {4000001u, 100, 1}});  // 40000
  // 4000001 / 100 is 40000, which as a signed 16-bit number is -25536.
  EXPECT_EQ(year_table_view(tally, 0, 1).shown_year, static_cast<int16_t>(40000 - 65536));
}

}  // namespace

// ---- Through the console onto the screen model ----

namespace {

// Only trailing blanks go. Leading ones stay, so the indent of a line is still compared.
std::string trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The screen as drawn: console_printf with "\n\r" line ends from the top left.
void draw(const Scenario& scenario) {
  // The window is set to the full 80 by 25 screen first, so that line and column 1 mean the
  // screen's own corner.
  set_window(1, 1, 80, 25);
  draw_year_table(year_view_test::tally_of(scenario), year_view_test::undated_flag(scenario),
                  scenario.position);
}

TEST(YearTableScreen, the_drawn_frame_matches_the_fixture_line_for_line) {
  platform::Screen& screen = platform::display::screen();
  for (const Scenario& scenario : year_view_test::scenarios()) {
    if (std::string(scenario.name) == "seven_digits") continue;  // 81 columns wrap
    SCOPED_TRACE(scenario.name);
    // Puts stray text on the screen, which the drawing has to clear away; otherwise it could show
    // up in the lines compared below.
    screen.write("left over from the view before");
    draw(scenario);
    std::vector<std::string> expected =
        year_view_test::fixture_lines(std::string(scenario.name) + ".txt");
    for (int line = 1; line <= 23; ++line) {
      SCOPED_TRACE("line " + std::to_string(line));
      EXPECT_EQ(trimmed(screen.line_utf8(line)), expected[static_cast<size_t>(line - 1)]);
    }
    EXPECT_EQ(trimmed(screen.line_utf8(24)), "");
    EXPECT_EQ(trimmed(screen.line_utf8(25)), "");
    EXPECT_EQ(screen.cursor_line(), 24);
    EXPECT_EQ(screen.cursor_column(), 1);
  }
}

TEST(YearTableScreen, lines_take_78_columns_in_a_utf8_terminal) {
  // A terminal that draws ambiguous characters narrow: each PC-98 box
  // character is shown as two one-column glyphs. wcswidth counts columns.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  const IndexedTally tally =
      year_view_test::tally_of(year_view_test::scenario_named("year_with_gaps"));
  // Built without line ends, because wcswidth returns -1 for text with control characters.
  std::vector<std::string> lines = year_table_lines(year_table_view(tally, 0, 1), "");
  for (size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    std::string text = platform::sjis::to_utf8(lines[i], platform::sjis::AmbiguousWidth::NARROW);
    // A wide character comes from at least one byte, so the byte count plus one for the terminator
    // is room enough.
    std::wstring wide(text.size() + 1, L'\0');
    size_t count = std::mbstowcs(wide.data(), text.c_str(), wide.size());
    ASSERT_NE(count, static_cast<size_t>(-1));
    EXPECT_EQ(wcswidth(wide.c_str(), count), 78);
  }
  // The locale holds for the whole process, so it is set back for the tests that follow.
  std::setlocale(LC_CTYPE, "C");
}

TEST(YearTableScreen, a_failed_export_is_told_on_line_24_until_the_next_drawing) {
  platform::Screen& screen = platform::display::screen();
  const Scenario& scenario = year_view_test::scenario_named("latest_year");
  draw(scenario);
  // The count is taken before the failure and compared as a difference, since the screen is shared
  // and earlier tests may have rung it.
  int bells = screen.bells();
  platform::fail_next_replace(platform::ReplaceStep::CREATE, EROFS);
  const platform::Status failed =
      export_year_table(year_view_test::tally_of(scenario), 0, scenario.position);
  ASSERT_FALSE(failed.ok());
  testing::internal::CaptureStderr();  // not a terminal: told there as well
  draw(scenario);
  report_export_failure(platform::sjis::from_locale(failed.message()));
  testing::internal::GetCapturedStderr();
  // The notice rings the bell exactly once; the drawing before it adds none.
  EXPECT_EQ(screen.bells(), bells + 1);
  EXPECT_EQ(trimmed(screen.line_utf8(24)),
            "      ファイル出力できません: 2024.tbl: " + std::string(std::strerror(EROFS)));
  // The table above it is untouched.
  std::vector<std::string> expected = year_view_test::fixture_lines("latest_year.txt");
  for (int line = 1; line <= 23; ++line)
    EXPECT_EQ(trimmed(screen.line_utf8(line)), expected[static_cast<size_t>(line - 1)]);
  // Drawing the view again is enough to remove the notice; no separate call clears it.
  draw(scenario);
  EXPECT_EQ(trimmed(screen.line_utf8(24)), "");
}

}  // namespace
