#include "totalizer/tally/tally.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "totalizer/failure.h"
#include "totalizer/loading/catalogue.h"
#include "totalizer/loading/file_tally.h"

MonthTally* tally_table = nullptr;
int16_t tally_count = 0;
int16_t year_index[YEAR_INDEX_SIZE];
int16_t year_count = 0;

namespace {

constexpr int16_t CELL_LIMIT = std::numeric_limits<int16_t>::max();
constexpr int16_t COUNT_LIMIT = std::numeric_limits<int16_t>::max();

// The cells are searched by key through an open-addressing hash index
// instead of one by one from cell 0 (the result is the same: keys are
// unique); the table itself stays in the order in which the months were
// first met. The index is kept at most half full; each slot holds the key
// beside its cell's position.
struct IndexSlot {
  uint32_t key;
  int16_t position;  // -1: empty
};
constexpr std::size_t FIRST_INDEX_SIZE = 8192;
std::vector<IndexSlot> index_slots;
unsigned index_bits = 0;    // index_slots.size() is 2^index_bits
int16_t indexed_cells = 0;  // cells 0 .. indexed_cells - 1 are in the index; 0: made anew

std::size_t home_slot(uint32_t key) {
  return month_home_slot(key, (std::size_t{1} << index_bits) - 1);
}

void clear_index(std::size_t size) {
  index_slots.assign(size, IndexSlot{0, -1});
  index_bits = static_cast<unsigned>(__builtin_ctzll(size));
  indexed_cells = 0;
}

void index_cell(int16_t position) {
  std::size_t slot = home_slot(tally_table[position].key);
  while (index_slots[slot].position >= 0) slot = (slot + 1) & (index_slots.size() - 1);
  index_slots[slot] = IndexSlot{tally_table[position].key, position};
}

// Brings the index up to the first tally_count cells: the cells added since
// the last call, or all of them when it is to be made anew (after a reset
// or the sort) or would be more than half full.
void update_index() {
  if (indexed_cells == tally_count && indexed_cells > 0) return;
  std::size_t size = std::max(index_slots.size(), FIRST_INDEX_SIZE);
  while (size < 2 * static_cast<std::size_t>(std::max<int16_t>(tally_count, 0))) size *= 2;
  if (indexed_cells == 0 || size != index_slots.size()) clear_index(size);
  while (indexed_cells < tally_count) index_cell(indexed_cells++);
}

// Position of the cell with key, or -1. REQUIRES: update_index() since the
// table last changed.
int16_t indexed_cell(uint32_t key) {
  for (std::size_t slot = home_slot(key); index_slots[slot].position >= 0;
       slot = (slot + 1) & (index_slots.size() - 1)) {
    if (index_slots[slot].key == key) return index_slots[slot].position;
  }
  return -1;
}

constexpr char CELL_LIMIT_TEXT[] = "more than 32767 months";
constexpr char COUNT_LIMIT_TEXT[] = "more than 32767 books in one month";

// A new last cell for key, holding one book of price.
void add_cell(uint32_t key, int16_t price, const std::string& file) {
  if (tally_count == CELL_LIMIT) fail_at_limit(file, CELL_LIMIT_TEXT);
  std::size_t cells = static_cast<std::size_t>(tally_count) + 1;
  auto* grown = static_cast<MonthTally*>(std::realloc(tally_table, cells * sizeof(MonthTally)));
  if (grown == nullptr) fail(FailKind::NO_MEMORY);
  tally_table = grown;
  tally_table[tally_count] = MonthTally{key, price_value(price), 1};
  ++tally_count;
}

// The rule of add_to_tally, for a book of price: tally_records runs it
// inline for every record (add_to_tally, a global function of a
// position-independent library, would be called). REQUIRES: update_index()
// since the table last changed.
inline int16_t add_to_month(int16_t cells, uint32_t key, int16_t price, const std::string& file) {
  const int16_t position = indexed_cell(key);
  if (position < 0 || position >= cells) return -1;
  MonthTally& cell = tally_table[position];
  if (cell.count == COUNT_LIMIT) fail_at_limit(file, COUNT_LIMIT_TEXT);
  cell.amount += price_value(price);
  ++cell.count;
  return 0;
}

}  // namespace

int16_t reset_tally() {
  std::free(tally_table);
  tally_table = static_cast<MonthTally*>(std::malloc(sizeof(MonthTally)));
  tally_count = 0;
  std::fill(std::begin(year_index), std::end(year_index), int16_t{-1});
  year_count = 0;
  // The index is made when the first records are tallied, not before the
  // first file is opened.
  indexed_cells = 0;
  if (tally_table == nullptr) return -1;
  // The undated cell counts one book more than it holds; the views subtract it.
  tally_table[0] = MonthTally{0, 0, 1};
  tally_count = 1;
  return 0;
}

int16_t tally_records(int16_t count, const std::string& file) {
  // The records are read a batch at a time; each goes to its month by the
  // rule of add_to_tally, or to a new cell. The index is brought up to date
  // only when the table has changed.
  constexpr int16_t batch = 64;
  int16_t prices[batch];
  int32_t dates[batch];
  update_index();
  for (int16_t i = 0; i < count;) {
    const int16_t read = read_prices_and_dates(
        std::min<int16_t>(batch, static_cast<int16_t>(count - i)), prices, dates);
    if (read == 0) break;
    for (int16_t r = 0; r < read; ++r) {
      const uint32_t key = static_cast<uint32_t>(dates[r]) / 100u;
      if (add_to_month(tally_count, key, prices[r], file) == 0) continue;
      add_cell(key, prices[r], file);
      update_index();
    }
    // The record tallied last, as add_to_tally would have been given it.
    current_record.price = prices[read - 1];
    current_record.date = dates[read - 1];
    i = static_cast<int16_t>(i + read);
  }
  return tally_count;
}

int16_t add_to_tally(int16_t cells, uint32_t key) {
  update_index();
  return add_to_month(cells, key, current_record.price, "");
}

namespace {

// The limit that adding part's records one by one, in file order, reaches
// first; nullptr when none. REQUIRES: update_index() since the table last
// changed.
const char* first_limit_reached(const FileTally& part) {
  std::vector<int32_t> counts(part.cells.size(), -1);  // -1: no cell yet
  for (std::size_t c = 0; c < part.cells.size(); ++c) {
    const int16_t position = indexed_cell(part.cells[c].key);
    if (position >= 0) counts[c] = tally_table[position].count;
  }
  int32_t cells = tally_count;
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

MergeResult merge_file_tally(const FileTally& part) {
  update_index();
  // The months new to the table, and whether any limit may be reached.
  std::vector<int16_t> positions(part.cells.size());
  std::size_t new_cells = 0;
  bool within_limits = true;
  for (std::size_t c = 0; c < part.cells.size(); ++c) {
    positions[c] = indexed_cell(part.cells[c].key);
    if (positions[c] < 0)
      ++new_cells;
    else if (tally_table[positions[c]].count + part.cells[c].count > COUNT_LIMIT)
      within_limits = false;
  }
  if (tally_count + new_cells > static_cast<std::size_t>(CELL_LIMIT)) within_limits = false;
  if (!within_limits) {
    if (const char* limit = first_limit_reached(part)) return {limit, false};
  }
  if (new_cells > 0) {
    const std::size_t cells = static_cast<std::size_t>(tally_count) + new_cells;
    auto* grown = static_cast<MonthTally*>(std::realloc(tally_table, cells * sizeof(MonthTally)));
    if (grown == nullptr) return {nullptr, true};
    tally_table = grown;
  }
  for (std::size_t c = 0; c < part.cells.size(); ++c) {
    const MonthTally& month = part.cells[c];
    if (positions[c] < 0) {
      tally_table[tally_count++] = month;
      continue;
    }
    MonthTally& cell = tally_table[positions[c]];
    cell.amount += month.amount;
    cell.count = static_cast<int16_t>(cell.count + month.count);
  }
  if (new_cells > 0) update_index();
  return {nullptr, false};
}

int32_t count_years(int16_t cells) {
  std::vector<uint32_t> years;
  years.reserve(static_cast<std::size_t>(std::max<int16_t>(cells, 0)));
  for (int16_t i = 0; i < cells; ++i) {
    uint32_t year = tally_table[i].key / 100u;
    if (year != 0) years.push_back(year);
  }
  std::sort(years.begin(), years.end());
  return static_cast<int32_t>(std::unique(years.begin(), years.end()) - years.begin());
}

int compare_tallies(const void* a, const void* b) {
  uint32_t first = static_cast<const MonthTally*>(a)->key;
  uint32_t second = static_cast<const MonthTally*>(b)->key;
  return first > second ? 1 : (first < second ? -1 : 0);
}

void sort_tallies() {
  indexed_cells = 0;  // the cells move: the index is made anew when needed
  if (tally_count > 1)
    std::qsort(tally_table, static_cast<std::size_t>(tally_count), sizeof(MonthTally),
               compare_tallies);
}

void build_year_index(int16_t cells) {
  // The previous year starts at 0, so neither cell 0 nor a cell of year 0
  // starts an entry.
  uint32_t previous_year = 0;
  int next_entry = 1;
  year_index[0] = 0;
  for (int16_t i = 0; i < cells && next_entry < YEAR_INDEX_SIZE; ++i) {
    uint32_t year = tally_table[i].key / 100u;
    if (year == previous_year) continue;
    year_index[next_entry++] = i;
    previous_year = year;
  }
  year_count = static_cast<int16_t>(next_entry - 1);
}
