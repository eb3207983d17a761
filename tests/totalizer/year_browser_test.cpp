// The browser's month walk: which cells of the tally fill the twelve month
// slots of a view.
#include <gtest/gtest.h>

#include <vector>

#include "year_view_scenarios.h"

namespace {

struct Expected {
  uint32_t amount;
  int16_t count;
};

void expect_slots(const std::vector<Expected>& months) {
  for (size_t k = 0; k < months.size(); ++k) {
    SCOPED_TRACE("month " + std::to_string(k + 1));
    EXPECT_EQ(month_slots.month_amount[k], months[k].amount);
    EXPECT_EQ(month_slots.month_count[k], months[k].count);
  }
}

// Values a previous view might have left in every slot.
void leave_stale_values() {
  for (int k = 0; k < 12; ++k) {
    month_slots.month_amount[k] = 7777;
    month_slots.month_count[k] = 77;
  }
}

TEST(MonthWalk, a_year_takes_only_its_own_cells) {
  // March and October of 2023; November and December belong to 2024.
  year_view_test::load_tally(
      {{0, 0, 1}, {202303, 1000, 1}, {202310, 500, 2}, {202411, 700, 2}, {202412, 300, 1}});
  leave_stale_values();
  fill_month_slots(1);
  expect_slots({{0, 0},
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
  year_view_test::load_tally({{0, 0, 1}, {202303, 1000, 1}, {202411, 700, 2}});
  leave_stale_values();
  fill_month_slots(2);
  expect_slots({{0, 0},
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
  // the stale values of the view before in February to December.
  year_view_test::load_tally({{0, 0, 1},
                              {201900, 900, 2},
                              {201902, 50, 1},
                              {201904, 1200, 3},
                              {201913, 400, 1},
                              {201999, 1, 1},
                              {202001, 100, 1}});
  leave_stale_values();
  fill_month_slots(1);
  expect_slots({{0, 0},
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
  year_view_test::load_tally({{0, 12345, 5}, {55, 999, 1}, {202303, 1000, 1}});
  leave_stale_values();
  fill_month_slots(0);
  EXPECT_EQ(month_slots.month_amount[0], 12345u);
  EXPECT_EQ(month_slots.month_count[0], 5);
  for (int k = 1; k < 12; ++k) {
    EXPECT_EQ(month_slots.month_amount[k], 7777u);
    EXPECT_EQ(month_slots.month_count[k], 77);
  }
}

TEST(MonthWalk, cells_of_year_0_are_in_no_view) {
  // Key 55 (a four-digit date) lies between the undated cell and 2023.
  year_view_test::load_tally({{0, 0, 1}, {55, 999, 1}, {202303, 1000, 1}});
  ASSERT_EQ(year_count, 1);
  fill_month_slots(1);
  expect_slots({{0, 0},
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
