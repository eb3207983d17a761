// The loading threads' record reader, which takes lines 8 and 13 of each
// record alone, against the reference reader (read_prices_and_dates) on
// random catalogues: the same prices, dates and yen, record for record,
// whatever lines, CRs, Ctrl-Z and block edges the bytes hold; and the
// tally of one file as the loading threads make it against the tally the
// reference load makes.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/catalogue_file.h"
#include "support/temp_dir.h"
#include "totalizer/catalogue.h"
#include "totalizer/catalogue_load.h"
#include "totalizer/file_tally.h"
#include "totalizer/tally.h"

namespace {

struct Read {
  std::vector<int16_t> prices;
  std::vector<int32_t> dates;
  uint32_t amount = 0;
  bool operator==(const Read&) const = default;
};

using Reader = int16_t (*)(platform::CatalogueFile&, int16_t, int16_t*, int32_t*, uint32_t&);

// Reads path's records with reader, most records a call as the random
// sizes say (the same sizes for both readers).
Read read_all(const std::string& path, Reader reader, uint32_t seed) {
  platform::CatalogueFile file;
  EXPECT_TRUE(file.open(path).ok());
  EXPECT_TRUE(file.seek(RECORDS_OFFSET));
  std::mt19937 sizes(seed);
  Read read;
  int16_t prices[64];
  int32_t dates[64];
  for (;;) {
    const auto most = static_cast<int16_t>(std::uniform_int_distribution<int>(1, 64)(sizes));
    const int16_t got = reader(file, most, prices, dates, read.amount);
    if (got == 0) break;
    read.prices.insert(read.prices.end(), prices, prices + got);
    read.dates.insert(read.dates.end(), dates, dates + got);
  }
  return read;
}

// A random record area: mostly ordinary records, with long lines, lone CRs,
// LF-only lines, records cut short and, at times, a Ctrl-Z.
std::string random_records(std::mt19937& random, int records, int oddity) {
  std::string bytes;
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int r = 0; r < records; ++r) {
    for (int line = 1; line <= RECORD_LINES; ++line) {
      std::string text;
      if (line == 8) text = std::to_string(pick(70000) - 2);
      else if (line == 13) text = std::to_string(19000000 + pick(1100000));
      else text = std::string(static_cast<std::size_t>(pick(30)), 'a' + static_cast<char>(line));
      if (pick(1000) < oddity) text = std::string(static_cast<std::size_t>(60 + pick(200)), '7');  // long
      if (pick(1000) < oddity) text.insert(static_cast<std::size_t>(pick(static_cast<int>(text.size()) + 1)), "\r");
      if (pick(1000) < oddity / 4) text += "\x1a";
      bytes += text;
      bytes += pick(4) == 0 ? "\n" : "\r\n";
      if (pick(10000) < oddity) break;  // a record cut short
    }
  }
  return bytes;
}

TEST(PickedLines, the_threads_reader_reads_what_the_reference_reads) {
  test_support::TempDir dir;
  std::mt19937 random(20);
  struct Kind {
    const char* label;
    int records;
    int oddity;  // per thousand lines
  } kinds[] = {
      {"clean, several blocks", 9000, 0},
      {"rare oddities", 9000, 1},
      {"many oddities", 4000, 20},
      {"a few records", 3, 50},
  };
  for (const Kind& kind : kinds) {
    for (uint32_t round = 0; round < 4; ++round) {
      SCOPED_TRACE(testing::Message() << kind.label << ", round " << round);
      const std::string path = test_support::write_catalogue(dir, "r.tqv", 1, random_records(random, kind.records, kind.oddity));
      const Read reference = read_all(path, read_prices_and_dates_reference_from, round);
      const Read picked = read_all(path, read_prices_and_dates_from, round);
      EXPECT_GT(reference.prices.size(), 0u);
      ASSERT_EQ(picked.prices.size(), reference.prices.size());
      EXPECT_TRUE(picked == reference);
    }
  }
}

TEST(PickedLines, a_file_tallied_alone_holds_what_the_reference_load_tallies) {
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
      reference[TallyTable[i].key] = {TallyTable[i].amount, TallyTable[i].count - (i == 0 ? 1 : 0)};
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

}  // namespace
