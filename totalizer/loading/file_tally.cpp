#include "totalizer/loading/file_tally.h"

#include <algorithm>
#include <new>

#include "totalizer/loading/catalogue.h"

namespace {

// A small file's index begins with a few places; one of 4096 records or
// more with those of many months.
constexpr int16_t MANY_RECORDS = 4096;

void fail_with(FileTally& tally, FailKind kind, const std::string& reason) {
  tally.failure = kind;
  tally.reason = reason;
}

// Open, header, records: each check in its order, the first failure kept
// in tally.
void read_file_tally(FileTally& tally, platform::CatalogueFile& file, MonthIndex& index,
                     const std::atomic<bool>& stop) {
  // A directory, a device or an unreadable file is no catalogue to be had,
  // just as a missing one.
  if (!file.open(tally.name).ok()) return fail_with(tally, FailKind::NO_FILE, file.reason());
  const int16_t header = read_catalogue_header(file, tally.record_count);
  if (file.failed()) return fail_with(tally, FailKind::NO_FILE, file.reason());
  if (header != 0) return fail_with(tally, FailKind::WRONG_REVISION, "");
  tally.header_read = true;
  const auto count = static_cast<int16_t>(tally.record_count);
  index.clear(count >= MANY_RECORDS ? MonthIndex::MANY_MONTHS : MonthIndex::FEW_MONTHS);
  tally.months.record_cells.reserve(static_cast<std::size_t>(std::max<int16_t>(count, 0)));
  tally.stopped = !tally_records(file, count, tally.months, index, tally.amount, stop);
  if (file.failed()) fail_with(tally, FailKind::NO_FILE, file.reason());
}

}  // namespace

bool tally_records(platform::CatalogueFile& file, int16_t count, FileMonths& months,
                   MonthIndex& index, uint32_t& amount, const std::atomic<bool>& stop) {
  // The records are read a batch at a time; each goes to its month by the
  // rule of add_to_tally, or to a new cell.
  constexpr int16_t batch = 64;
  int16_t prices[batch];
  int32_t dates[batch];
  for (int16_t i = 0; i < count;) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const int16_t most = std::min<int16_t>(batch, static_cast<int16_t>(count - i));
    const int16_t read = read_prices_and_dates(file, most, prices, dates, amount);
    if (read == 0) break;
    for (int16_t r = 0; r < read; ++r) {
      const uint32_t key = month_key(dates[r]);
      if (add_to_tally(months, index, key, prices[r]) != 0)
        add_month(months, index, key, prices[r]);
    }
    i = static_cast<int16_t>(i + read);
  }
  return true;
}

void load_file_tally(FileTally& tally, platform::CatalogueFile& file, MonthIndex& index,
                     const std::atomic<bool>& stop) {
  tally.failure.reset();
  tally.reason.clear();
  tally.header_read = false;
  tally.record_count = 0;
  tally.amount = 0;
  tally.months.cells.clear();
  tally.months.record_cells.clear();
  tally.stopped = false;
  try {
    read_file_tally(tally, file, index, stop);
  } catch (const std::bad_alloc&) {
    tally.failure = FailKind::NO_MEMORY;
  }
  // Closed whatever the file was found to be: a file of the wrong revision
  // holds no descriptor until the next file is opened.
  file.close();
}
