#include "totalizer/loading/file_tally.h"

#include <algorithm>
#include <new>

#include "totalizer/loading/catalogue.h"

namespace {

// The file's months by key: an open-addressing index kept at most half
// full, each slot the key and its cell (NONE: empty).
class MonthIndex {
 public:
  static constexpr uint16_t NONE = MONTH_INDEX_EMPTY;
  // size: the slots to begin with, a power of two; slots: where they are
  // kept (its capacity reused).
  MonthIndex(std::vector<MonthTally>& cells, std::vector<MonthIndexSlot>& slots, std::size_t size)
      : cells_(cells), slots_(slots) {
    slots_.assign(size, Slot{0, NONE});
  }

  // The cell of key, made (empty) when the file had none yet.
  uint16_t cell_of(uint32_t key) {
    for (std::size_t slot = home(key);; slot = (slot + 1) & (slots_.size() - 1)) {
      if (slots_[slot].cell == NONE) return add(slot, key);
      if (slots_[slot].key == key) return slots_[slot].cell;
    }
  }

 private:
  using Slot = MonthIndexSlot;
  std::size_t home(uint32_t key) const { return month_home_slot(key, slots_.size() - 1); }
  uint16_t add(std::size_t slot, uint32_t key) {
    const auto cell = static_cast<uint16_t>(cells_.size());
    cells_.push_back(MonthTally{key, 0, 0});
    slots_[slot] = Slot{key, cell};
    if (2 * cells_.size() > slots_.size()) grow();
    return cell;
  }
  void grow() {
    std::vector<Slot> old(slots_.size() * 2, Slot{0, NONE});
    old.swap(slots_);
    for (const Slot& s : old) {
      if (s.cell == NONE) continue;
      std::size_t slot = home(s.key);
      while (slots_[slot].cell != NONE) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = s;
    }
  }
  std::vector<MonthTally>& cells_;
  std::vector<Slot>& slots_;
};

void fail_with(FileTally& tally, FailKind kind, const std::string& reason) {
  tally.failure = kind;
  tally.reason = reason;
}

void read_records(FileTally& tally, platform::CatalogueFile& file,
                  std::vector<MonthIndexSlot>& index, const std::atomic<bool>& stop) {
  const auto count = static_cast<int16_t>(tally.record_count);
  // A big file begins with the slots of some 80 years of months, each in a
  // slot of its own (see home); a small one with a few.
  MonthIndex months(tally.cells, index, count >= 4096 ? BIG_FILE_INDEX_SIZE : 64);
  tally.record_cells.reserve(static_cast<std::size_t>(std::max<int16_t>(count, 0)));
  constexpr int16_t batch = 64;
  int16_t prices[batch];
  int32_t dates[batch];
  for (int16_t i = 0; i < count;) {
    if (stop.load(std::memory_order_relaxed)) {
      tally.stopped = true;
      return;
    }
    const int16_t most = std::min<int16_t>(batch, static_cast<int16_t>(count - i));
    const int16_t read = read_prices_and_dates_from(file, most, prices, dates, tally.amount);
    if (read == 0) break;
    for (int16_t r = 0; r < read; ++r) {
      const uint16_t cell = months.cell_of(static_cast<uint32_t>(dates[r]) / 100u);
      MonthTally& month = tally.cells[cell];
      month.amount += price_value(prices[r]);
      ++month.count;
      tally.record_cells.push_back(cell);
    }
    i = static_cast<int16_t>(i + read);
  }
}

}  // namespace

void load_file_tally(FileTally& tally, platform::CatalogueFile& file,
                     const std::atomic<bool>& stop) {
  std::vector<MonthIndexSlot> index;
  load_file_tally(tally, file, index, stop);
}

void load_file_tally(FileTally& tally, platform::CatalogueFile& file,
                     std::vector<MonthIndexSlot>& index, const std::atomic<bool>& stop) {
  tally.failure.reset();
  tally.reason.clear();
  tally.header_read = false;
  tally.record_count = 0;
  tally.amount = 0;
  tally.cells.clear();
  tally.record_cells.clear();
  tally.stopped = false;
  try {
    // A directory, a device or an unreadable file is no catalogue to be
    // had, just as a missing one.
    if (!file.open(tally.name).ok()) return fail_with(tally, FailKind::NO_FILE, file.reason());
    const int16_t header = read_catalogue_header(file, tally.record_count);
    if (file.failed()) return fail_with(tally, FailKind::NO_FILE, file.reason());
    if (header != 0) return fail_with(tally, FailKind::WRONG_REVISION, "");
    tally.header_read = true;
    read_records(tally, file, index, stop);
    if (file.failed()) fail_with(tally, FailKind::NO_FILE, file.reason());
  } catch (const std::bad_alloc&) {
    tally.failure = FailKind::NO_MEMORY;
  }
  file.close();
}
