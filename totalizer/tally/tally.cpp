/*
 * Merges the tally of one file into the table, then sorts the table and indexes its years.
 * add_month and index_of keep a MonthIndex in step with the cells it points into, and
 * merge_file_tally relies on that to match months by key. Sorting moves the cells, so a MonthIndex
 * made earlier no longer fits the table afterwards: merges come first, index_years last.
 */
#include "totalizer/tally/tally.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace {

constexpr std::size_t CELL_LIMIT = std::numeric_limits<int16_t>::max();
constexpr int32_t COUNT_LIMIT = std::numeric_limits<int16_t>::max();

constexpr char CELL_LIMIT_TEXT[] = "more than 32767 months";
constexpr char COUNT_LIMIT_TEXT[] = "more than 32767 books in one month";

// The limit that adding part's records one by one, in file order, reaches
// first; nullptr when none.
const char* first_limit_reached(const TallyTable& table, const MonthIndex& index,
                                const FileMonths& part) {
  std::vector<int32_t> counts(part.cells.size(), -1);  // -1: no cell yet
  for (std::size_t c = 0; c < part.cells.size(); ++c) {
    const uint16_t position = index.find(part.cells[c].key);
    if (position != MonthIndex::NONE) counts[c] = table[position].count;
  }
  std::size_t cells = table.size();
  // Replays the records only to learn which limit comes first. From 32766 cells, one new month
  // still fits and the next is refused.
  for (const uint16_t c : part.record_cells) {
    if (counts[c] < 0) {
      if (cells == CELL_LIMIT) return CELL_LIMIT_TEXT;
      ++cells;
      counts[c] = 1;
    } else {
      if (counts[c] == COUNT_LIMIT) return COUNT_LIMIT_TEXT;
      ++counts[c];
    }
  }
  return nullptr;
}

}  // namespace

void add_month(FileMonths& months, MonthIndex& index, uint32_t key, int16_t price) {
  const auto cell = static_cast<uint16_t>(months.cells.size());
  months.cells.push_back(MonthTally{key, price_value(price), 1});
  months.record_cells.push_back(cell);
  index.add(key, cell);
}

MonthIndex index_of(const TallyTable& table) {
  // It grows with the table as files are merged into it.
  std::size_t size = MonthIndex::FEW_MONTHS;
  while (size < 2 * table.size()) size *= 2;
  // At least two places for each cell, so the adds below do not grow it: 100 cells get 256 places.
  MonthIndex index(size);
  for (std::size_t c = 0; c < table.size(); ++c) index.add(table[c].key, static_cast<uint16_t>(c));
  return index;
}

MergeResult merge_file_tally(TallyTable& table, MonthIndex& index, const FileMonths& part) {
  // The months new to the table, and whether any limit may be reached.
  std::vector<uint16_t> positions(part.cells.size());
  std::size_t new_cells = 0;
  bool within_limits = true;
  // This pass only reads. A cell at 32000 takes 767 more books; with 768 the slower replay
  // decides.
  for (std::size_t c = 0; c < part.cells.size(); ++c) {
    positions[c] = index.find(part.cells[c].key);
    if (positions[c] == MonthIndex::NONE)
      ++new_cells;
    else if (table[positions[c]].count + part.cells[c].count > COUNT_LIMIT)
      within_limits = false;
  }
  if (table.size() + new_cells > CELL_LIMIT) within_limits = false;
  if (!within_limits) {
    if (const char* limit = first_limit_reached(table, index, part)) return {limit, false};
  }
  try {
    // Room is taken before any cell changes, so a failed reserve leaves the table as it was and
    // push_back below does not reallocate.
    table.reserve(table.size() + new_cells);
  } catch (const std::bad_alloc&) {
    return {nullptr, true};
  }
  for (std::size_t c = 0; c < part.cells.size(); ++c) {
    const MonthTally& month = part.cells[c];
    if (positions[c] == MonthIndex::NONE) {
      // The size before push_back is the position the new cell is about to get.
      index.add(month.key, static_cast<uint16_t>(table.size()));
      table.push_back(month);
      continue;
    }
    MonthTally& cell = table[positions[c]];
    cell.amount += month.amount;
    cell.count = static_cast<int16_t>(cell.count + month.count);
  }
  return {nullptr, false};
}

int compare_tallies(const MonthTally& a, const MonthTally& b) {
  return a.key > b.key ? 1 : (a.key < b.key ? -1 : 0);
}

void sort_tallies(TallyTable& table) {
  std::sort(table.begin(), table.end(),
            [](const MonthTally& a, const MonthTally& b) { return compare_tallies(a, b) < 0; });
}

YearIndex build_year_index(const TallyTable& table) {
  YearIndex index{};
  index.entries.fill(-1);
  // The previous year starts at 0, so neither cell 0 nor a cell of year 0
  // starts an entry.
  uint32_t previous_year = 0;
  // Sorted keys 0, 198503, 198511 and 199001 give entries 0, 1, 3 and then -1, with year_count 2.
  int next_entry = 1;
  index.entries[0] = 0;
  for (std::size_t i = 0; i < table.size() && next_entry < YEAR_INDEX_SIZE; ++i) {
    const uint32_t year = table[i].key / 100u;
    if (year == previous_year) continue;
    index.entries[static_cast<std::size_t>(next_entry++)] = static_cast<int16_t>(i);
    previous_year = year;
  }
  index.year_count = static_cast<int16_t>(next_entry - 1);
  return index;
}

IndexedTally index_years(Tally tally) {
  // The index holds positions in sorted order, so the sort goes first; the table is moved only
  // after it has been read.
  sort_tallies(tally.table);
  YearIndex years = build_year_index(tally.table);
  return IndexedTally{std::move(tally), years};
}
