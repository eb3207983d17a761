/*
 * Checks how months of books are tallied: each test writes a small catalogue, tallies it on its
 * own, merges the result into a shared table and looks at the cells. The fixture keeps the table,
 * the month index over it and the last limit met from one load to the next, so successive loads
 * act like successive files. The year index is built only on request, after a sort. Two tests
 * leave the fixture aside and call the cell adding and the ordering directly, and the last ones
 * fill the 16-bit counters and the year index to their ends.
 */
#include "totalizer/tally/tally.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "support/catalogue_file.h"
#include "support/temp_dir.h"
#include "totalizer/loading/catalogue.h"
#include "totalizer/loading/file_tally.h"

namespace {

using test_support::record;

// Price and date are text, so that a test can write an empty field, a sign or a short date just as
// a catalogue line would hold it.
struct Book {
  std::string price;
  std::string date;
};

std::string records_of(const std::vector<Book>& books) {
  std::string bytes;
  for (const Book& book : books) bytes += record(book.price, book.date);
  return bytes;
}

// The tally as loading makes it, file by file: each file tallied on its
// own (load_file_tally), then merged into the table (merge_file_tally).
class TallyTest : public testing::Test {
 protected:
  // Tallies the records of one file whose header says count and merges
  // them; returns the table's cells. A limit the merge met is kept in
  // limit_ (nullptr: none).
  int16_t load(const std::string& records, int16_t count) {
    // The cast carries a negative count into the header as its unsigned twin: -25536 is written as
    // 40000.
    const std::string path =
        test_support::write_catalogue(dir_, "t.tqv", static_cast<uint16_t>(count), records);
    FileTally file;
    file.name = path;
    const std::atomic<bool> stop{false};
    load_file_tally(file, reader_, file_index_, stop);
    EXPECT_EQ(file.failure, std::nullopt);
    const MergeResult merged = merge_file_tally(tally_.table, index_, file.months);
    EXPECT_FALSE(merged.out_of_memory);
    limit_ = merged.limit;
    // A file refused by a limit leaves the table as it was, so its yen must stay out of the total
    // too, or total and cells would disagree.
    if (limit_ == nullptr) tally_.amount_total += file.amount;
    return cells();
  }
  int16_t load(const std::vector<Book>& books) {
    // The header count is the number of books, so a list must stay within 32767 to be read whole.
    return load(records_of(books), static_cast<int16_t>(books.size()));
  }

  int16_t cells() const { return static_cast<int16_t>(tally_.table.size()); }
  const MonthTally& cell(std::size_t i) const { return tally_.table[i]; }

  std::vector<std::pair<uint32_t, int16_t>> keys_and_counts() const {
    std::vector<std::pair<uint32_t, int16_t>> pairs;
    for (const MonthTally& c : tally_.table) pairs.emplace_back(c.key, c.count);
    return pairs;
  }

  // The order matters: the year index holds positions in the sorted table, so another load or sort
  // after this makes it stale.
  void sort_and_index() {
    sort_tallies(tally_.table);
    years_ = build_year_index(tally_.table);
  }

  // Searches from cell 0 by key, so it works before the sort as well as after. The reference
  // points into the table's vector: take it again after a load, which may move the cells. On a
  // missing key the test fails, and cell 0 is returned only to have something to refer to.
  const MonthTally& cell_with(uint32_t key) {
    for (const MonthTally& c : tally_.table) {
      if (c.key == key) return c;
    }
    ADD_FAILURE() << "no cell " << key;
    return tally_.table[0];
  }

  test_support::TempDir dir_;
  platform::CatalogueFile reader_;
  MonthIndex file_index_;
  Tally tally_;
  // Built from tally_.table, so it must stay declared below tally_: members are initialised in the
  // order of their declaration.
  MonthIndex index_ = index_of(tally_.table);
  YearIndex years_{};
  const char* limit_ = nullptr;
};

TEST_F(TallyTest, without_records_only_the_undated_cell_stands) {
  EXPECT_EQ(load({}), 1);
  sort_and_index();
  EXPECT_EQ(cells(), 1);
  EXPECT_EQ(cell(0).key, 0u);
  EXPECT_EQ(cell(0).amount, 0u);
  EXPECT_EQ(cell(0).count, 1);
  EXPECT_EQ(years_.year_count, 0);
  EXPECT_EQ(years_.entries[0], 0);
  for (std::size_t i = 1; i < YEAR_INDEX_SIZE; ++i) ASSERT_EQ(years_.entries[i], -1) << i;
}

TEST_F(TallyTest, records_of_one_month_share_a_cell_across_files) {
  load({{"1000", "20240105"}, {"250", "20240131"}});
  load({{"40000", "20240115"}, {"-1", "20240101"}, {"0", "20240102"}});
  const MonthTally& january = cell_with(202401);
  EXPECT_EQ(january.count, 5);
  EXPECT_EQ(january.amount, 1000u + 250u + 40000u);  // -1 and 0 add a book and no yen
  EXPECT_EQ(cells(), 2);
}

TEST_F(TallyTest, undated_records_go_to_cell_0_whose_count_starts_at_1) {
  // Dates below 100 leave key 0 after the division by 100, as the empty one does. The count is 1 +
  // 4 books = 5, and the yen 500 + 700 + 900, the -1 adding none.
  load({{"500", "0"}, {"700", ""}, {"900", "99"}, {"-1", "0"}});
  EXPECT_EQ(cells(), 1);
  EXPECT_EQ(cell(0).count, 5);
  EXPECT_EQ(cell(0).amount, 2100u);
}

TEST_F(TallyTest, month_keys_come_from_the_date_taken_unsigned) {
  // The key is the date divided by 100, with no check of the month, so 00 and 13 get cells of
  // their own. The date -1 wraps to 4294967295 and gives 42949672.
  struct Case {
    const char* date;
    uint32_t key;
  } cases[] = {
      {"20240315", 202403},
      {"20241301", 202413},
      {"20240001", 202400},
      {"100", 1},
      {"1231", 12},
      {"-1", 42949672},
      {"-20240315", (0u - 20240315u) / 100u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    // Table and index are replaced together, since an index of the old table would name cells that
    // the new one does not have.
    tally_ = Tally{};
    index_ = index_of(tally_.table);
    load({{"10", c.date}});
    ASSERT_EQ(cells(), 2);
    EXPECT_EQ(cell(1).key, c.key);
    EXPECT_EQ(cell(1).count, 1);
    EXPECT_EQ(cell(1).amount, 10u);
  }
}

TEST_F(TallyTest, cells_keep_first_occurrence_order_until_the_sort) {
  load({{"1", "20260315"}, {"1", "20240720"}, {"1", "20260101"}, {"1", "20240701"}, {"1", "0"}});
  using Cells = std::vector<std::pair<uint32_t, int16_t>>;
  // The undated cell shows 2 for its one book because its count starts at 1.
  EXPECT_EQ(keys_and_counts(), (Cells{{0, 2}, {202603, 1}, {202407, 2}, {202601, 1}}));
  sort_and_index();
  EXPECT_EQ(keys_and_counts(), (Cells{{0, 2}, {202407, 2}, {202601, 1}, {202603, 1}}));
}

TEST_F(TallyTest, the_year_index_points_at_the_first_cell_of_each_year) {
  // Date 120 gives key 1, which is year 0: its cell lies after the undated one, but year 0 is
  // neither counted nor given an entry of its own.
  load({{"1", "20260301"}, {"1", "120"}, {"1", "20240701"}, {"1", "20260101"}, {"1", "2024131"}});
  sort_and_index();
  // cells: 0, 1 (year 0), 20241, 202407, 202601, 202603
  EXPECT_EQ(years_.year_count, 3);
  EXPECT_EQ(years_.entries[0], 0);
  EXPECT_EQ(years_.entries[1], 2);  // year 202 (from a seven-digit date)
  EXPECT_EQ(years_.entries[2], 3);  // 2024
  EXPECT_EQ(years_.entries[3], 4);  // 2026; no entry for 2025
  EXPECT_EQ(years_.entries[4], -1);
}

TEST_F(TallyTest, years_above_32767_get_one_entry_each) {
  load(
      {{"1", "400000101"}, {"1", "400000201"}, {"1", "400001201"}, {"1", "-1"}, {"1", "20240101"}});
  // Sorted keys are 0, 202401, 4000001, 4000002, 4000012 and 42949672, so the years start at cells
  // 1, 2 and 5.
  sort_and_index();
  EXPECT_EQ(years_.year_count, 3);
  EXPECT_EQ(years_.entries[1], 1);
  EXPECT_EQ(years_.entries[2], 2);  // the three months of year 40000 together
  EXPECT_EQ(years_.entries[3], 5);  // year 429496 from the date -1
}

TEST_F(TallyTest, the_header_count_limits_the_records_read) {
  std::string three = records_of({{"1", "20240101"}, {"2", "20240201"}, {"4", "20240301"}});
  struct Case {
    int16_t count;
    int16_t cells;
    uint32_t amount;
  } cases[] = {{0, 1, 0}, {2, 3, 3}, {3, 4, 7}, {10, 4, 7}, {-25536, 1, 0} /* a header of 40000 */};
  // Count 2 stops after 1 + 2 yen, count 10 ends with the bytes after three records, and a
  // negative count reads none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    tally_ = Tally{};
    index_ = index_of(tally_.table);
    EXPECT_EQ(load(three, c.count), c.cells);
    EXPECT_EQ(tally_.amount_total, c.amount);
  }
}

TEST(AddToTally, adds_to_the_cell_of_its_key_or_says_there_is_none) {
  FileMonths months;
  MonthIndex index(64);
  // A file's own months start empty, with no undated cell in front, so this first month becomes
  // cell 0.
  add_month(months, index, 202401, 7);
  EXPECT_EQ(add_to_tally(months, index, 202402, 5), -1);
  EXPECT_EQ(months.cells.size(), 1u);
  EXPECT_EQ(months.record_cells, std::vector<uint16_t>{0});  // nothing changed
  add_month(months, index, 202402, 1);
  EXPECT_EQ(add_to_tally(months, index, 202402, 5), 0);
  EXPECT_EQ(add_to_tally(months, index, 202402, NO_PRICE), 0);
  EXPECT_EQ(months.cells[1].count, 3);
  EXPECT_EQ(months.cells[1].amount, 6u);
  EXPECT_EQ(months.cells[0].count, 1);
  // One entry per book, in reading order, naming the cell it went to: the book without a price is
  // listed and counted too.
  EXPECT_EQ(months.record_cells, (std::vector<uint16_t>{0, 1, 1, 1}));
}

TEST(CompareTallies, orders_keys_as_unsigned_numbers) {
  struct Case {
    uint32_t a, b;
    int order;
  } cases[] = {{1, 2, -1}, {2, 1, 1}, {5, 5, 0}, {0xFFFFFFFFu, 1, 1}, {0, 0x80000000u, -1}};
  // Compared as signed numbers, the pairs with 0xFFFFFFFF and 0x80000000 would come out the other
  // way round.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    MonthTally a{c.a, 0, 1}, b{c.b, 0, 1};
    EXPECT_EQ(compare_tallies(a, b), c.order);
  }
}

// Table limits: the 16-bit counters and the 400 entries of the index.

std::string distinct_months(int first_key, int count) {
  // Key k is written as the date k * 100 + 1, which divides back to k; first_key must be at least
  // 1, as key 0 would make an undated book.
  std::string bytes;
  for (int key = first_key; key < first_key + count; ++key)
    bytes += record("1", std::to_string(key * 100 + 1));
  return bytes;
}

TEST_F(TallyTest, the_table_takes_32767_cells_and_refuses_one_more) {
  // The undated cell takes one place, so 32766 months fill the table to 32767.
  EXPECT_EQ(load(distinct_months(1, 32766), 32766), 32767);
  EXPECT_EQ(limit_, nullptr);
  // A file that would need one more changes nothing and names the limit.
  EXPECT_EQ(load(distinct_months(40000, 2), 2), 32767);
  EXPECT_STREQ(limit_, "more than 32767 months");
  EXPECT_EQ(load(distinct_months(1, 3), 3), 32767);  // known months still count
  EXPECT_EQ(limit_, nullptr);
  EXPECT_EQ(cell_with(1).count, 2);
}

TEST_F(TallyTest, a_month_takes_32767_books_and_refuses_one_more) {
  std::string books;
  for (int i = 0; i < 32767; ++i) books += record("1", "20240101");
  load(books, 32767);
  EXPECT_EQ(cell_with(202401).count, 32767);
  // The March book alone would fit, but the January one is the 32768th of its month; the count of
  // 2 cells shows that March was not added either.
  load(record("1", "20240301") + record("1", "20240102"), 2);
  EXPECT_STREQ(limit_, "more than 32767 books in one month");
  EXPECT_EQ(cells(), 2) << "the file that reaches a limit changes nothing";
  // The undated cell starts at 1, so it holds 32766 books.
  std::string undated;
  for (int i = 0; i < 32766; ++i) undated += record("1", "0");
  load(undated, 32766);
  EXPECT_EQ(limit_, nullptr);
  EXPECT_EQ(cell(0).count, 32767);
  load(record("1", "0"), 1);
  EXPECT_STREQ(limit_, "more than 32767 books in one month");
  EXPECT_EQ(cell(0).count, 32767);
}

TEST_F(TallyTest, build_year_index_never_writes_past_the_index) {
  std::vector<Book> books;
  for (int year = 1500; year < 2000; ++year)
    books.push_back({"1", std::to_string(year * 10000 + 101)});
  load(books);
  sort_and_index();  // AddressSanitizer watches the entries past the last
  // The 500 years outnumber the entries, of which the first belongs to the undated cell. With one
  // month a year, entry i names cell i, up to the last.
  EXPECT_EQ(years_.year_count, YEAR_INDEX_SIZE - 1);
  EXPECT_EQ(years_.entries[YEAR_INDEX_SIZE - 1], YEAR_INDEX_SIZE - 1);
}

}  // namespace
