// The tally's loading path (tally_records: read_prices_and_dates, lines
// passed over in place, the month index, the merge) against the reference
// that builds the tally record by record through read_record and a search
// from cell 0, on random catalogues full of what makes a line hard.
#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "open_records.h"
#include "support/catalogue_file.h"
#include "support/reference_tally.h"
#include "support/temp_dir.h"
#include "totalizer/loading/catalogue.h"
#include "totalizer/loading/file_tally.h"
#include "totalizer/tally/tally.h"

namespace {

// A cell as (key, amount, count).
using Cell = std::tuple<uint32_t, uint32_t, int16_t>;

struct Loaded {
  std::vector<Cell> cells;
  uint32_t amount_total;
  std::vector<std::string> rest;  // the lines after the records read
};

std::vector<std::string> rest_of(platform::CatalogueFile& file) {
  std::vector<std::string> lines;
  char line[LINE_BUFFER_SIZE];
  while (int length = file.read_line(line, LINE_BUFFER_SIZE)) lines.emplace_back(line, length);
  return lines;
}

Loaded loaded_from(const TallyTable& table, uint32_t amount, platform::CatalogueFile& file) {
  Loaded loaded{{}, amount, rest_of(file)};
  for (const MonthTally& cell : table) loaded.cells.emplace_back(cell.key, cell.amount, cell.count);
  return loaded;
}

// tally_records on the file, merged into a new table, as loading does it.
Loaded load_through_tally(const std::string& path, int16_t count) {
  platform::CatalogueFile file;
  EXPECT_TRUE(open_records(file, path));
  FileMonths months;
  MonthIndex index(64);
  uint32_t amount = 0;
  const std::atomic<bool> stop{false};
  EXPECT_TRUE(tally_records(file, count, months, index, amount, stop));
  TallyTable table{{0, 0, 1}};
  MonthIndex table_index = index_of(table);
  const MergeResult merged = merge_file_tally(table, table_index, months);
  EXPECT_EQ(merged.limit, nullptr);
  EXPECT_FALSE(merged.out_of_memory);
  return loaded_from(table, amount, file);
}

// The tally record by record: read_record, the month key, a search from
// cell 0, a new cell at the end.
Loaded load_through_read_record(const std::string& path, int16_t count) {
  platform::CatalogueFile file;
  EXPECT_TRUE(open_records(file, path));
  TallyTable table{{0, 0, 1}};
  uint32_t amount = 0;
  EXPECT_EQ(reference::tally_one_by_one(file, count, table, amount), nullptr);
  return loaded_from(table, amount, file);
}

// How odd the lines of a catalogue are.
enum class Mix {
  EDITOR,  // as the editor writes them
  CLEAN,   // long lines, NULs, blanks, LF alone: CRs only in CR LF still
  ANY,     // and now and then a stray CR, CR CR LF, a lone CR
};

// A line of a record: mostly what the editor writes, now and then a line
// that is long, holds a NUL, a sign or blanks, or ends otherwise than in
// CR LF, as mix allows.
std::string random_line(std::mt19937& random, std::size_t line, Mix mix) {
  auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  std::string text;
  if (line == 7) {
    const char* prices[] = {"-1", "0",   "65535", "65534", "32768", "1200", "70000",
                            "",   "+15", " 980",  "-2",    "-",     "7a",   "00012"};
    text = pick(4) == 0 ? prices[pick(static_cast<int>(std::size(prices)))]
                        : std::to_string(pick(5000));
  } else if (line == 12) {
    const char* dates[] = {"",         "0",          "99",        "1234",      "-1",
                           "20241301", "4294967295", "2024 0101", "-20240101", "-",
                           "2024010a", "00000000",   "-0",        "9:"};
    text = pick(5) == 0 ? dates[pick(static_cast<int>(std::size(dates)))]
                        : std::to_string(19800101 + pick(45) * 10000 + pick(12) * 100 + pick(28));
  } else {
    static const char alphabet[] = "abc 0123456789\x82\xa0";
    std::size_t length = static_cast<std::size_t>(pick(12));
    for (std::size_t i = 0; i < length; ++i) text += alphabet[pick(sizeof alphabet - 1)];
  }
  if (mix != Mix::EDITOR && pick(40) == 0) {
    static const std::size_t long_lengths[] = {77, 78, 79, 80, 157, 158, 159, 160};
    switch (pick(4)) {
      case 0:
        text = std::string(long_lengths[pick(8)], '7');
        break;
      case 1:
        text.insert(text.size() / 2, std::string(1, '\0'));
        break;
      case 2:
        text = "\t\v\f" + text;
        break;
      case 3:
        return text + "\n";
    }
  }
  // Rare enough that many blocks stay without a stray CR.
  if (mix == Mix::ANY && pick(3000) == 0) {
    switch (pick(3)) {
      case 0:
        text.insert(text.size() / 2, "\r");
        break;
      case 1:
        return text + "\r\r\n";
      case 2:
        return text + "\r";  // a lone CR: the line goes on into the next
    }
  }
  return text + "\r\n";
}

TEST(TallyLoad, gives_the_tally_of_read_record_on_any_catalogue) {
  test_support::TempDir dir;
  std::mt19937 random(2026);
  for (int round = 0; round < 36; ++round) {
    // Lines passed over in place and records through read_record, in
    // blocks of every kind.
    const Mix mix = static_cast<Mix>(round % 3);
    const int records = static_cast<int>(random() % 2500);
    std::string bytes;
    for (int record = 0; record < records; ++record) {
      for (std::size_t line = 0; line < RECORD_LINES; ++line)
        bytes += random_line(random, line, mix);
    }
    if (round % 4 == 1 && !bytes.empty())
      bytes.resize(bytes.size() - random() % std::min<std::size_t>(bytes.size(), 200));
    if (round % 6 == 5) bytes.insert(bytes.size() - bytes.size() / 3, 1, '\x1a');
    if (round % 9 == 4) bytes.insert(bytes.size() / 2, std::string(1, '\0'));
    const int extra = static_cast<int>(random() % 3);  // the header may promise fewer or more
    const auto count = static_cast<int16_t>(std::max(0, records - 2 + 2 * extra));
    std::string path =
        test_support::write_catalogue(dir, "round.tqv", static_cast<uint16_t>(count), bytes);
    SCOPED_TRACE(testing::Message()
                 << "round " << round << ", " << records << " records, count " << count);

    Loaded reference = load_through_read_record(path, count);
    Loaded loaded = load_through_tally(path, count);
    ASSERT_EQ(loaded.cells, reference.cells);
    EXPECT_EQ(loaded.amount_total, reference.amount_total);
    EXPECT_EQ(loaded.rest, reference.rest);
  }
}

}  // namespace
