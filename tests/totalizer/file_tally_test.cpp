// The tally of one file as a loading thread makes it (load_file_tally, no
// shared state): its failures, and its tally against the reference's, on
// random catalogues: long lines, lone CRs, LF-only lines, records cut
// short and Ctrl-Z among them.
#include "totalizer/loading/file_tally.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/catalogue_file.h"
#include "support/reference_tally.h"
#include "support/temp_dir.h"
#include "totalizer/failure.h"
#include "totalizer/loading/catalogue.h"
#include "totalizer/loading/load_catalogues.h"
#include "totalizer/tally/tally.h"

namespace {

using test_support::record;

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

TEST(FileTally, says_which_failure_it_met_and_tallies_only_a_catalogue) {
  test_support::TempDir dir;
  const std::string two = record("100", "20240101") + record("50", "20240215");
  test_support::write_catalogue(dir, "good.tqv", 2, two);
  dir.write("old.tqv", std::string("Tessaquilvaran1.2\x02\x00", 19) + two);
  dir.write("short.tqv", std::string(CATALOGUE_MAGIC) + "\x02");
  std::filesystem::create_directory(dir.file("folder.tqv"));
  struct Case {
    const char* name;
    std::optional<FailKind> failure;
    const char* reason;
    bool read;  // the header was read, and the records tallied
  } cases[] = {
      {"good.tqv", std::nullopt, "", true},
      {"GOOD.TQV", std::nullopt, "", true},  // found without regard to case
      {"missing.tqv", FailKind::NO_FILE, "No such file or directory", false},
      {"folder.tqv", FailKind::NO_FILE, "Is a directory", false},
      {"old.tqv", FailKind::WRONG_REVISION, "", false},
      {"short.tqv", FailKind::WRONG_REVISION, "", false},
  };
  platform::CatalogueFile file;
  MonthIndex index;
  const std::atomic<bool> stop{false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileTally tally;
    tally.name = dir.file(c.name);
    load_file_tally(tally, file, index, stop);
    EXPECT_EQ(tally.failure, c.failure);
    EXPECT_EQ(tally.reason, c.reason);
    EXPECT_EQ(tally.header_read, c.read);
    EXPECT_EQ(tally.record_count, c.read ? 2 : 0);
    EXPECT_EQ(tally.amount, c.read ? 150u : 0u);
    EXPECT_EQ(tally.months.cells.size(), c.read ? 2u : 0u);
    EXPECT_FALSE(file.is_open());
  }
}

TEST(FileTally, a_file_tallied_alone_holds_what_the_reference_tallies) {
  test_support::TempDir dir;
  std::mt19937 random(7);
  platform::CatalogueFile file;
  MonthIndex index;
  for (int oddity : {0, 2, 30}) {
    SCOPED_TRACE(oddity);
    const std::string records = random_records(random, 6000, oddity);
    const std::string path = test_support::write_catalogue(dir, "t.tqv", 5000, records);
    const reference::Outcome expected = reference::load_one_by_one({path});
    ASSERT_FALSE(expected.failure);
    std::map<uint32_t, std::pair<uint32_t, int>> reference;
    for (std::size_t i = 0; i < expected.tally.table.size(); ++i) {
      const MonthTally& cell = expected.tally.table[i];
      reference[cell.key] = {cell.amount, cell.count - (i == 0 ? 1 : 0)};
    }
    FileTally alone;
    alone.name = path;
    const std::atomic<bool> stop{false};
    load_file_tally(alone, file, index, stop);
    ASSERT_FALSE(alone.failure);
    EXPECT_EQ(alone.amount, expected.tally.amount_total);
    EXPECT_EQ(alone.record_count, 5000);
    std::map<uint32_t, std::pair<uint32_t, int>> tallied{{0u, {0u, 0}}};
    for (const MonthTally& cell : alone.months.cells) tallied[cell.key] = {cell.amount, cell.count};
    EXPECT_EQ(tallied, reference);
    std::size_t books = 0;
    for (const MonthTally& cell : alone.months.cells) books += static_cast<std::size_t>(cell.count);
    EXPECT_EQ(alone.months.record_cells.size(), books);
  }
}

// Several files loaded one after the other by the reference against
// load_catalogues, which tallies each file alone (on one thread and on
// four) and merges them in order: the same cells in the same order, the
// same totals.
TEST(FileTally, files_merged_in_order_make_the_table_of_the_reference) {
  test_support::TempDir dir;
  std::mt19937 random(11);
  std::vector<std::string> names;
  for (int i = 0; i < 7; ++i) {
    const int records = 50 + 900 * (i % 3);
    names.push_back(test_support::write_catalogue(
        dir, "f" + std::to_string(i) + ".tqv", static_cast<uint16_t>(records),
        random_records(random, records, i == 3 ? 20 : 1)));
  }
  const reference::Outcome expected = reference::load_one_by_one(names);
  ASSERT_FALSE(expected.failure);
  for (int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    const Loaded loaded = load_catalogues(names, false, jobs);
    const TallyTable& table = loaded.tally.table;
    ASSERT_EQ(table.size(), expected.tally.table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
      EXPECT_EQ(table[i].key, expected.tally.table[i].key);
      EXPECT_EQ(table[i].amount, expected.tally.table[i].amount);
      EXPECT_EQ(table[i].count, expected.tally.table[i].count);
    }
    EXPECT_EQ(loaded.tally.records_total, expected.tally.records_total);
    EXPECT_EQ(loaded.tally.amount_total, expected.tally.amount_total);
  }
}

}  // namespace
