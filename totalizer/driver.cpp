#include "totalizer/driver.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/process/run_limits.h"
#include "platform/terminal/console_out.h"
#include "platform/text/sjis.h"
#include "totalizer/catalogue.h"
#include "totalizer/console.h"
#include "totalizer/file_loading.h"
#include "totalizer/file_tally.h"
#include "totalizer/tally.h"
#include "totalizer/texts.h"
#include "totalizer/year_view.h"
#include "version.h"

uint32_t records_total = 0;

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
  // On a terminal no byte of a name may work as a control sequence.
  const std::string shown = out::outside_text_for_stdout(platform::sjis::from_locale(name));
  out::printf_stdout(texts::PROGRESS_FORMAT, number, shown.c_str());
}

// What ends a load, told once every loading thread has ended: the kind, and
// for a file that cannot be read or a limit the line after its message.
struct LoadFailure {
  FailKind kind;
  std::string line;  // empty: none
};

[[noreturn]] void tell(const LoadFailure& failure) {
  if (failure.line.empty()) fail(failure.kind);
  write_reason_line_after(failure.kind, failure.line);
}

}  // namespace

void add_default_extension(std::string& name, const char* extension) {
  std::size_t length = std::max<std::size_t>(name.size(), 4);
  if (name.find('.', length - 4) != std::string::npos) return;
  if (name.find(extension) != std::string::npos) return;
  name += extension;
}

namespace {

const char* kind_message(int16_t kind) {
  switch (static_cast<FailKind>(kind)) {
    case FailKind::NO_MEMORY: return texts::NO_MEMORY_MESSAGE;
    case FailKind::NO_FILE: return texts::NO_FILE_MESSAGE;
    case FailKind::WRONG_REVISION: return texts::WRONG_REVISION_MESSAGE;
  }
  return texts::UNKNOWN_ERROR_MESSAGE;
}

// The distinct years above 0 of the cells met so far, sorted; the cells from
// counted_cells on are yet to be counted.
std::vector<uint32_t> years_seen;
int16_t counted_cells = 0;

// Counts the years of the cells added since the last call; true when there
// are more than the year index holds.
bool count_new_years() {
  for (; counted_cells < tally_count; ++counted_cells) {
    const uint32_t year = TallyTable[counted_cells].key / 100u;
    auto place = std::lower_bound(years_seen.begin(), years_seen.end(), year);
    if (year == 0 || (place != years_seen.end() && *place == year)) continue;
    years_seen.insert(place, year);
    if (years_seen.size() > YEAR_INDEX_SIZE - 1) return true;
  }
  return false;
}

}  // namespace

std::string fail_message(int16_t kind) { return std::string(kind_message(kind)) + texts::USAGE_LINE; }

void fail(FailKind kind) {
  // Written piece by piece: after an allocation failure nothing more is
  // allocated on the way out (standard error is never buffered, and
  // write_stderr writes out what standard output holds first).
  out::write_stderr(kind_message(static_cast<int16_t>(kind)));
  out::write_stderr(texts::USAGE_LINE);
  out::flush_stdout();
  std::exit(255);
}

namespace {

[[noreturn]] void report_no_memory() { fail(FailKind::NO_MEMORY); }

}  // namespace

void set_memory_report() { platform::run_limits::set_report(report_no_memory, texts::NO_MEMORY_MESSAGE); }

void write_reason_line_after(FailKind kind, const std::string& line) {
  out::write_stderr(kind_message(static_cast<int16_t>(kind)));
  // The line carries a name and a reason in the locale's encoding; standard
  // error takes Shift-JIS, and on a terminal no byte of the name may work as
  // a control sequence.
  out::write_stderr(out::outside_text_for_stderr(platform::sjis::from_locale(line)) + "\n");
  out::write_stderr(texts::USAGE_LINE);
  out::flush_stdout();
  std::exit(255);
}

void fail_at_limit(const std::string& name, const char* limit) {
  write_reason_line_after(FailKind::NO_MEMORY, name + ": " + limit);
}

std::vector<LoadedCatalogue> load_catalogues(const std::vector<std::string>& names, bool progress, int jobs) {
  if (names.empty()) fail(FailKind::NO_FILE);
  std::vector<LoadedCatalogue> loaded;
  std::optional<LoadFailure> failure;
  try {
    if (reset_tally() != 0) {
      // Written here and once more through fail: the DOS program showed the
      // message twice, and so does this one.
      out::write_stderr(texts::NO_MEMORY_MESSAGE);
      fail(FailKind::NO_MEMORY);
    }
    records_total = 0;
    amount_total = 0;
    if (progress) out::write_stdout(texts::LOADING_LINE);
    years_seen.clear();
    counted_cells = 0;
    loaded.reserve(names.size());
    std::vector<std::string> files = names;
    for (std::string& name : files) add_default_extension(name, DEFAULT_EXTENSION);
    // Each file as if loaded right after the one before: its progress line,
    // its count line, its records into the tally, its failure.
    auto take = [&](FileTally& file) {
      if (progress) print_progress_line(static_cast<int>(loaded.size()), file.name);
      if (file.header_read) {
        records_total += file.record_count;
        if (progress) print_count_line(file.record_count);
      }
      const MergeResult merged = merge_file_tally(file);
      if (merged.limit != nullptr) {
        failure = LoadFailure{FailKind::NO_MEMORY, file.name + ": " + merged.limit};
        return false;
      }
      if (merged.out_of_memory) {
        failure = LoadFailure{FailKind::NO_MEMORY, ""};
        return false;
      }
      amount_total += file.amount;
      if (file.failure) {
        // A file that cannot be read has its reason after the message.
        const bool named = *file.failure == FailKind::NO_FILE;
        failure = LoadFailure{*file.failure, named ? file.name + ": " + file.reason : ""};
        return false;
      }
      loaded.push_back({names[loaded.size()], file.record_count});
      // The year index has room for YEAR_INDEX_SIZE - 1 years: refused in
      // the file that brings one more, while the console is still in its
      // ordinary state.
      if (count_new_years()) {
        failure = LoadFailure{FailKind::NO_MEMORY, file.name + ": " + YEAR_LIMIT};
        return false;
      }
      return true;
    };
    load_files_in_order(files, jobs > 0 ? jobs : default_jobs(files.size()), take);
  } catch (const std::bad_alloc&) {
    fail(FailKind::NO_MEMORY);
  }
  if (failure) tell(*failure);
  return loaded;
}

int run_totalizer(const CommandLine& line) {
  std::setlocale(LC_CTYPE, "");
  out::printf_stdout(texts::TITLE_LINE_FORMAT, TOVIX_VERSION);
  load_catalogues(line.names, true, line.jobs);

  prepare_screen();
  sort_tallies();
  build_year_index(tally_count);
  browse_years();
  release_screen();
  // Output that could not be written is told, and the run does not report
  // success for it; nor for a table file that could not be written (told
  // on the screen and on standard error when it failed).
  bool stdout_failed = out::report_stdout_error();
  if (stdout_failed || any_export_failed()) return 255;
  return 0;
}
