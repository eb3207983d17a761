// The month tally: one cell per calendar month met in the loaded catalogues
// and cell 0 for the undated books, the grand totals beside them, the tally
// of one file on its own and its merge into the table, the sort, and the
// index of the first cell of each year. Everything here is a value that its
// caller holds; nothing is kept between calls.
#ifndef TOTALIZER_TALLY_TALLY_H_
#define TOTALIZER_TALLY_TALLY_H_

#include <array>
#include <cstdint>
#include <vector>

#include "totalizer/tally/month_index.h"
#include "totalizer/tally/month_tally.h"

// The cells of the tally: cell 0 is the undated cell {0, 0, 1}; no two
// cells share a key; at most 32767 cells (a position is 16-bit). In the
// order in which their months were first met until sort_tallies, then in
// ascending key order.
using TallyTable = std::vector<MonthTally>;

// The whole result of loading: the table and the two grand totals that the
// table's first box, its export and the data modes show.
struct Tally {
  TallyTable table{MonthTally{0, 0, 1}};
  // The sum of the header record counts of every file (what the headers
  // say, not the records read); wraps.
  uint32_t records_total = 0;
  // The sum of the prices read, each added as price_value; wraps.
  uint32_t amount_total = 0;
};

// The months of one file tallied on its own, apart from every other file:
// the months in the order first met, each with its books (from 0, the
// undated one too) and yen, and the cell of every record read, in file
// order (a file holds at most 32767 records, so at most 32768 cells).
struct FileMonths {
  std::vector<MonthTally> cells;
  std::vector<uint16_t> record_cells;
};

// The lookup of tally_records: adds one book of price to the cell of
// months with key, as index finds it, and notes the record's cell. Returns
// 0, or -1 (nothing changed) when no cell has key.
// REQUIRES: index holds every cell of months and nothing else.
inline int16_t add_to_tally(FileMonths& months, const MonthIndex& index, uint32_t key,
                            int16_t price) {
  const uint16_t cell = index.find(key);
  if (cell == MonthIndex::NONE) return -1;
  MonthTally& month = months.cells[cell];
  month.amount += price_value(price);
  ++month.count;
  months.record_cells.push_back(cell);
  return 0;
}

// A new last cell of months for key, holding one book of price, entered
// in index. REQUIRES: no cell has key; as add_to_tally.
void add_month(FileMonths& months, MonthIndex& index, uint32_t key, int16_t price);

// An index of every cell of table, for merge_file_tally.
MonthIndex index_of(const TallyTable& table);

// What merge_file_tally met: the limit reached (its text for the line after
// the memory message), or memory exhausted; neither when merged.
struct MergeResult {
  const char* limit;
  bool out_of_memory;
};

// Adds the records of one file (its cells' books and yen) to table, new
// months as new last cells in the order the file met them, each entered in
// index: the table that tallying the file's records one by one would have
// made. When adding them one by one would reach a limit (a 32768th cell, a
// 32768th book in a month), changes nothing and says which limit the
// first record to reach one reached; when the table cannot grow, changes
// nothing and says so. REQUIRES: index holds every cell of table (index_of,
// then only merges).
MergeResult merge_file_tally(TallyTable& table, MonthIndex& index, const FileMonths& part);

// Sort order of the table: 1, -1 or 0 as a's key is greater, smaller or
// equal (keys compared unsigned).
int compare_tallies(const MonthTally& a, const MonthTally& b);

// Sorts table in the order of compare_tallies.
void sort_tallies(TallyTable& table);

// Where each year begins in the sorted table. Entry 0 is 0 (the undated
// cell); entries 1 to year_count hold the position of the first cell of
// each year above 0 in ascending order; every other entry is -1. At most
// YEAR_INDEX_SIZE - 1 years are indexed (loading refuses more).
constexpr int YEAR_INDEX_SIZE = 400;
struct YearIndex {
  std::array<int16_t, YEAR_INDEX_SIZE> entries;
  int16_t year_count;
};

// The year index of table. Years are compared in 32 bits, so a year above
// 32767 gets one entry like any other. REQUIRES: table is sorted.
YearIndex build_year_index(const TallyTable& table);

// The tally once loading is done, as every view reads it: sorted, with its
// year index.
struct IndexedTally {
  Tally tally;
  YearIndex years;
};

// Sorts tally's table and builds its year index.
IndexedTally index_years(Tally tally);

#endif  // TOTALIZER_TALLY_TALLY_H_
