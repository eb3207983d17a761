// The browser's month walk: which cells of the tally fill the twelve month
// slots of a view.
#include <gtest/gtest.h>

#include <vector>

#include "year_view_scenarios.h"

namespace {

// Checks month_slots_of, which turns a view's position into twelve amounts and counts. Each test
// builds a tally with tally_of, which also runs build_year_index over the cells, and then asks for
// one position: 0 is the undated view, 1 the earliest dated year. The cells must be given sorted
// by key with the undated cell first, because the year index is built from them as they stand. The
// dated views are compared through expect_slots, while the undated one is checked directly, as it
// uses entry 0 alone.
struct Expected {
  uint32_t amount;
  int16_t count;
};

// Compares as many slots as the list has entries, so a list must name all twelve months or the
// later slots go unchecked. Index k holds month k + 1, which is the number the trace prints.
void expect_slots(const MonthSlots& slots, const std::vector<Expected>& months) {
  for (size_t k = 0; k < months.size(); ++k) {
    SCOPED_TRACE("month " + std::to_string(k + 1));
    EXPECT_EQ(slots.month_amount[k], months[k].amount);
    EXPECT_EQ(slots.month_count[k], months[k].count);
  }
}

TEST(MonthWalk, a_year_takes_only_its_own_cells) {
  // March and October of 2023; November and December belong to 2024.
  const IndexedTally tally = year_view_test::tally_of(
      {{0, 0, 1}, {202303, 1000, 1}, {202310, 500, 2}, {202411, 700, 2}, {202412, 300, 1}});
  // Position 1 is 2023. Key 202303 has month part 3 and lands in index 2, 202310 in index 9. If
  // the walk ran on past the year, 700 and 300 would show up in the last two slots.
  expect_slots(month_slots_of(tally, 1), {{0, 0},
                                          {0, 0},
                                          {1000, 1},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {500, 2},
                                          {0, 0},
                                          {0, 0}});
}

TEST(MonthWalk, the_latest_year_without_december_shows_0) {
  const IndexedTally tally =
      year_view_test::tally_of({{0, 0, 1}, {202303, 1000, 1}, {202411, 700, 2}});
  // Position 2 is 2024, whose only cell is also the last of the table. The walk has to end there
  // and leave index 11 at zero, with no later cell to mark the end of the year.
  expect_slots(month_slots_of(tally, 2), {{0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {700, 2},
                                          {0, 0}});
}

TEST(MonthWalk, month_parts_0_and_above_12_belong_to_no_month) {
  // 201900 would otherwise be taken for January and stop the walk, leaving
  // February to December empty.
  const IndexedTally tally = year_view_test::tally_of({{0, 0, 1},
                                                       {201900, 900, 2},
                                                       {201902, 50, 1},
                                                       {201904, 1200, 3},
                                                       {201913, 400, 1},
                                                       {201999, 1, 1},
                                                       {202001, 100, 1}});
  // Of the five cells of 2019 only 201902 and 201904 count; the amounts 900, 400 and 1 appear in
  // no slot. January stays 0 too, although 202001 follows directly after 2019.
  expect_slots(month_slots_of(tally, 1), {{0, 0},
                                          {50, 1},
                                          {0, 0},
                                          {1200, 3},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0}});
}

TEST(MonthWalk, the_undated_view_fills_entry_0_only) {
  const IndexedTally tally =
      year_view_test::tally_of({{0, 12345, 5}, {55, 999, 1}, {202303, 1000, 1}});
  const MonthSlots slots = month_slots_of(tally, 0);
  EXPECT_EQ(slots.month_amount[0], 12345u);
  // The slot carries the stored count, 5. The one that the undated cell counts too many is taken
  // off later, in the view's total_count.
  EXPECT_EQ(slots.month_count[0], 5);
  for (int k = 1; k < 12; ++k) {
    EXPECT_EQ(slots.month_amount[k], 0u);
    EXPECT_EQ(slots.month_count[k], 0);
  }
}

TEST(MonthWalk, cells_of_year_0_are_in_no_view) {
  // Key 55 (a four-digit date) lies between the undated cell and 2023.
  const IndexedTally tally = year_view_test::tally_of({{0, 0, 1}, {55, 999, 1}, {202303, 1000, 1}});
  // 55 / 100 is 0, so the key gives no year of its own, and 2023 is the only one counted. Position
  // 1 below means 2023 only if this holds, hence the assertion that stops the test.
  ASSERT_EQ(tally.years.year_count, 1);
  expect_slots(month_slots_of(tally, 1), {{0, 0},
                                          {0, 0},
                                          {1000, 1},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0},
                                          {0, 0}});
}

}  // namespace
