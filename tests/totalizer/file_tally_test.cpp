// The tally of one file as a loading thread makes it (load_file_tally, no
// shared state) against the tally the program-wide load makes of it, on
// random catalogues: long lines, lone CRs, LF-only lines, records cut
// short and Ctrl-Z among them.
#include "totalizer/loading/file_tally.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/catalogue_file.h"
#include "support/temp_dir.h"
#include "totalizer/loading/catalogue.h"
#include "totalizer/loading/catalogue_load.h"
#include "totalizer/loading/load_catalogues.h"
#include "totalizer/tally/tally.h"
#include "totalizer/tally/totals.h"

namespace {

// A random record area: mostly ordinary records, with long lines, lone CRs,
// LF-only lines, records cut short and, at times, a Ctrl-Z.
std::string random_records(std::mt19937& random, int records, int oddity) {
  std::string bytes;
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int r = 0; r < records; ++r) {
    for (int line = 1; line <= RECORD_LINES; ++line) {
      std::string text;
      if (line == 8)
        text = std::to_string(pick(70000) - 2);
      else if (line == 13)
        text = std::to_string(19000000 + pick(1100000));
      else
        text = std::string(static_cast<std::size_t>(pick(30)), 'a' + static_cast<char>(line));
      if (pick(1000) < oddity)
        text = std::string(static_cast<std::size_t>(60 + pick(200)), '7');  // long
      if (pick(1000) < oddity)
        text.insert(static_cast<std::size_t>(pick(static_cast<int>(text.size()) + 1)), "\r");
      if (pick(1000) < oddity / 4) text += "\x1a";
      bytes += text;
      bytes += pick(4) == 0 ? "\n" : "\r\n";
      if (pick(10000) < oddity) break;  // a record cut short
    }
  }
  return bytes;
}

TEST(FileTally, a_file_tallied_alone_holds_what_the_program_wide_load_tallies) {
  test_support::TempDir dir;
  std::mt19937 random(7);
  for (int oddity : {0, 2, 30}) {
    SCOPED_TRACE(oddity);
    const std::string records = random_records(random, 6000, oddity);
    const std::string path = test_support::write_catalogue(dir, "t.tqv", 5000, records);
    ASSERT_EQ(reset_tally(), 0);
    records_total = 0;
    amount_total = 0;
    ASSERT_FALSE(load_catalogue_file(path, nullptr).failure);
    std::map<uint32_t, std::pair<uint32_t, int>> reference;
    for (int16_t i = 0; i < tally_count; ++i) {
      reference[tally_table[i].key] = {tally_table[i].amount,
                                       tally_table[i].count - (i == 0 ? 1 : 0)};
    }
    FileTally alone;
    alone.name = path;
    platform::CatalogueFile file;
    std::atomic<bool> stop{false};
    load_file_tally(alone, file, stop);
    ASSERT_FALSE(alone.failure);
    EXPECT_EQ(alone.amount, amount_total);
    EXPECT_EQ(alone.record_count, 5000);
    std::map<uint32_t, std::pair<uint32_t, int>> tallied{{0u, {0u, 0}}};
    for (const MonthTally& cell : alone.cells) tallied[cell.key] = {cell.amount, cell.count};
    EXPECT_EQ(tallied, reference);
    std::size_t books = 0;
    for (const MonthTally& cell : alone.cells) books += static_cast<std::size_t>(cell.count);
    EXPECT_EQ(alone.record_cells.size(), books);
  }
}

// Several files loaded one after the other through the program-wide load
// against load_catalogues, which tallies each file alone (on one thread
// and on four) and merges them in order: the same cells in the same order,
// the same totals.
TEST(FileTally, files_merged_in_order_make_the_table_of_the_program_wide_load) {
  test_support::TempDir dir;
  std::mt19937 random(11);
  std::vector<std::string> names;
  for (int i = 0; i < 7; ++i) {
    const int records = 50 + 900 * (i % 3);
    names.push_back(test_support::write_catalogue(
        dir, "f" + std::to_string(i) + ".tqv", static_cast<uint16_t>(records),
        random_records(random, records, i == 3 ? 20 : 1)));
  }
  ASSERT_EQ(reset_tally(), 0);
  records_total = 0;
  amount_total = 0;
  for (const std::string& name : names) ASSERT_FALSE(load_catalogue_file(name, nullptr).failure);
  const std::vector<MonthTally> expected(tally_table, tally_table + tally_count);
  const uint32_t expected_records = records_total, expected_amount = amount_total;
  for (int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    load_catalogues(names, false, jobs);
    ASSERT_EQ(tally_count, static_cast<int16_t>(expected.size()));
    for (int16_t i = 0; i < tally_count; ++i) {
      EXPECT_EQ(tally_table[i].key, expected[i].key);
      EXPECT_EQ(tally_table[i].amount, expected[i].amount);
      EXPECT_EQ(tally_table[i].count, expected[i].count);
    }
    EXPECT_EQ(records_total, expected_records);
    EXPECT_EQ(amount_total, expected_amount);
  }
}

}  // namespace
