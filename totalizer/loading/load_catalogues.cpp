#include "totalizer/loading/load_catalogues.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/console_out.h"
#include "platform/text/sjis.h"
#include "totalizer/failure.h"
#include "totalizer/loading/file_tally.h"
#include "totalizer/loading/load_order.h"
#include "totalizer/tally/tally.h"
#include "totalizer/texts.h"

namespace {

namespace out = platform::console_out;

constexpr char DEFAULT_EXTENSION[] = ".tqv";

// The limits of the table, told after the memory message.
constexpr char YEAR_LIMIT[] = "more than 399 years";

void print_count_line(uint16_t record_count) {
  out::printf_stdout(texts::COUNT_FORMAT, static_cast<int16_t>(record_count));
}

void print_progress_line(int number, const std::string& name) {
  // The name comes in the locale's encoding; the output stream is Shift-JIS.
  // On a terminal no byte of a name may work as a control sequence: it is
  // masked in the locale's encoding, before it is converted.
  const std::string shown = platform::sjis::from_locale(out::outside_text_for_stdout(name));
  out::printf_stdout(texts::PROGRESS_FORMAT, number, shown.c_str());
}

// The distinct years above 0 of the cells of the tally, counted as files
// are merged: the year index has room for YEAR_INDEX_SIZE - 1 of them.
class YearCount {
 public:
  // Counts the years of the cells added since the last call; true when there
  // are more than the year index holds.
  bool count_new_years(const TallyTable& table) {
    for (; counted_cells_ < table.size(); ++counted_cells_) {
      const uint32_t year = table[counted_cells_].key / 100u;
      auto place = std::lower_bound(years_seen_.begin(), years_seen_.end(), year);
      if (year == 0 || (place != years_seen_.end() && *place == year)) continue;
      years_seen_.insert(place, year);
      if (years_seen_.size() > YEAR_INDEX_SIZE - 1) return true;
    }
    return false;
  }

 private:
  std::vector<uint32_t> years_seen_;  // sorted
  std::size_t counted_cells_ = 0;     // the cells from here on are yet to be counted
};

}  // namespace

void add_default_extension(std::string& name, const char* extension) {
  std::size_t length = std::max<std::size_t>(name.size(), 4);
  if (name.find('.', length - 4) != std::string::npos) return;
  if (name.find(extension) != std::string::npos) return;
  name += extension;
}

Loaded load_catalogues(const std::vector<std::string>& names, bool progress, int jobs) {
  if (names.empty()) fail(FailKind::NO_FILE);
  Loaded result;
  std::vector<LoadedCatalogue>& loaded = result.files;
  Tally& tally = result.tally;
  std::optional<Failure> failure;
  YearCount years;
  try {
    MonthIndex index = index_of(tally.table);
    if (progress) out::write_stdout(texts::LOADING_LINE);
    loaded.reserve(names.size());
    std::vector<std::string> files = names;
    for (std::string& name : files) add_default_extension(name, DEFAULT_EXTENSION);
    // Each file as if loaded right after the one before: its progress line,
    // its count line, its records into the tally, its failure.
    auto take = [&](FileTally& file) {
      if (progress) print_progress_line(static_cast<int>(loaded.size()), file.name);
      if (file.header_read) {
        tally.records_total += file.record_count;
        if (progress) print_count_line(file.record_count);
      }
      const MergeResult merged = merge_file_tally(tally.table, index, file.months);
      if (merged.limit != nullptr) {
        failure = Failure{FailKind::NO_MEMORY, file.name + ": " + merged.limit};
        return false;
      }
      if (merged.out_of_memory) {
        failure = Failure{FailKind::NO_MEMORY, ""};
        return false;
      }
      tally.amount_total += file.amount;
      if (file.failure) {
        // A file that cannot be read has its reason after the message.
        const bool named = *file.failure == FailKind::NO_FILE;
        failure = Failure{*file.failure, named ? file.name + ": " + file.reason : ""};
        return false;
      }
      loaded.push_back({names[loaded.size()], file.record_count});
      // The year index has room for YEAR_INDEX_SIZE - 1 years: refused in
      // the file that brings one more, while the console is still in its
      // ordinary state.
      if (years.count_new_years(tally.table)) {
        failure = Failure{FailKind::NO_MEMORY, file.name + ": " + YEAR_LIMIT};
        return false;
      }
      return true;
    };
    load_files_in_order(files, jobs > 0 ? jobs : default_jobs(files.size()), take);
  } catch (const std::bad_alloc&) {
    fail(FailKind::NO_MEMORY);
  }
  if (failure) tell(*failure);
  return result;
}
