// Tallies for the year-view tests, each with the view it shows and the
// fixture (tests/fixtures/year_view/<name>.txt, the screen as UTF-8 text)
// that holds its expected table, and the tally it is made from.
#ifndef TESTS_TOTALIZER_YEAR_VIEW_SCENARIOS_H_
#define TESTS_TOTALIZER_YEAR_VIEW_SCENARIOS_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture_file.h"
#include "support/temp_dir.h"
#include "totalizer/browser/year_view.h"
#include "totalizer/tally/tally.h"

namespace year_view_test {

struct Scenario {
  const char* name;               // fixture name
  std::vector<MonthTally> cells;  // sorted by key, cell 0 undated
  uint32_t records_total;
  uint32_t amount_total;
  int16_t position;  // the view shown
};

inline const std::vector<Scenario>& scenarios() {
  static const std::vector<Scenario> all = {
      // The latest of three years, books in every month.
      {"latest_year",
       {{0, 0, 1},
        {202211, 800, 1},
        {202305, 1500, 1},
        {202401, 1000, 1},
        {202402, 2000, 2},
        {202403, 3000, 3},
        {202404, 4000, 4},
        {202405, 5000, 5},
        {202406, 6000, 6},
        {202407, 7000, 7},
        {202408, 8000, 8},
        {202409, 9000, 9},
        {202410, 10000, 10},
        {202411, 11000, 11},
        {202412, 12000, 12}},
       40,
       80300,
       3},
      // Three books in March, May and October (5 cells each; 1000, 1500 and
      // 500 of 3000 yen: 5, 8 and 2 cells); the next year has November and
      // December, which this year's view must not take.
      {"year_with_gaps",
       {{0, 0, 1},
        {202303, 1000, 1},
        {202305, 1500, 1},
        {202310, 500, 1},
        {202411, 700, 2},
        {202412, 300, 1}},
       6,
       4000,
       1},
      // Four undated books (the undated cell counts one more).
      {"undated", {{0, 12345, 5}, {202303, 1000, 1}, {202305, 1500, 1}}, 6, 14845, 0},
      // Month parts 00 and 13 in a year: only April is shown and totalled.
      {"month_outside",
       {{0, 0, 1}, {201900, 900, 2}, {201904, 1200, 3}, {201913, 400, 1}, {202001, 100, 1}},
       8,
       2600,
       1},
      // Seven- and eight-digit numbers widen their fields.
      {"seven_digits",
       {{0, 0, 1}, {202107, 1234567, 30000}, {202108, 9999999, 2767}},
       1234567,
       98765432,
       1},
      // No book of the year has a price: the amount bars stay blank.
      {"no_prices", {{0, 0, 1}, {202002, 0, 3}, {202006, 0, 1}}, 4, 0, 1},
      // No dated book at all: the undated view, and no years in line 3.
      {"no_dated_books", {{0, 2000, 3}}, 2, 2000, 0},
  };
  return all;
}

// The scenario of that name (a failure, and the first, when there is none).
inline const Scenario& scenario_named(const std::string& name) {
  for (const Scenario& scenario : scenarios())
    if (scenario.name == name) return scenario;
  ADD_FAILURE() << "no scenario " << name;
  return scenarios().front();
}

// The tally of sorted cells, with its year index built by the tally's own
// build_year_index, and the grand totals given.
inline IndexedTally tally_of(const std::vector<MonthTally>& cells, uint32_t records_total = 0,
                             uint32_t amount_total = 0) {
  Tally tally;
  tally.table = cells;
  tally.records_total = records_total;
  tally.amount_total = amount_total;
  const YearIndex years = build_year_index(tally.table);
  return IndexedTally{std::move(tally), years};
}

// The tally of the scenario, as loading and the sort would leave it.
inline IndexedTally tally_of(const Scenario& scenario) {
  return tally_of(scenario.cells, scenario.records_total, scenario.amount_total);
}

inline int16_t undated_flag(const Scenario& scenario) { return scenario.position == 0 ? 1 : 0; }

inline std::string fixture_path(const std::string& name) {
  return std::string(FIXTURE_DIR) + "/year_view/" + name;
}

// The fixture's lines, without their "\n".
inline std::vector<std::string> fixture_lines(const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(test_support::read_fixture(fixture_path(name)));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace year_view_test

#endif  // TESTS_TOTALIZER_YEAR_VIEW_SCENARIOS_H_
