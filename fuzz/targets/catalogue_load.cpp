// The whole load of one catalogue file from memory, as tqvtotal does it:
// header, records into the file's own tally, its merge into the table, the
// 399-year check, sort and year index, then every view as the browser walks
// them (latest year up to the undated view), with its table lines and its
// export file image rendered to memory, the tally as CSV and JSON text, and
// the report page.
// The bytes are the file; they reach the reader through an in-memory file
// (memfd), so the real open, header read and text-mode reader run.
// The tally is compared with the reference worked out here from the bytes
// on their own, and the file is loaded a second time with blank records in
// front, so that its records are read across the edge of the reader's block.
//
// Inputs are kept below the size at which the tally's limits could be met
// (a record takes at least 19 bytes but the last, and a cell or a month's
// count reaches its 16-bit limit only after 32766 records).

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/catalogue_file.h"
#include "platform/files/line_marks.h"
#include "platform/files/little_endian.h"
#include "platform/files/text_reader.h"
#include "totalizer/browser/year_view.h"
#include "totalizer/failure.h"
#include "totalizer/loading/catalogue.h"
#include "totalizer/loading/file_tally.h"
#include "totalizer/loading/load_catalogues.h"
#include "totalizer/outputs/csv_json.h"
#include "totalizer/outputs/json_text.h"
#include "totalizer/outputs/name_text.h"
#include "totalizer/outputs/report_page.h"
#include "totalizer/tally/tally.h"

namespace {

constexpr size_t LARGEST_INPUT = 512 * 1024;  // 27594 records at most: below every limit
constexpr size_t READ_BLOCK =
    platform::TextReader::BLOCK_SIZE;  // what the text reader reads at once
constexpr int FILLER_RECORDS = 44;     // blank records before the shifted file's own
// With the blank records of the shifted file in front.
static_assert((LARGEST_INPUT + READ_BLOCK) / RECORD_LINES + FILLER_RECORDS + 1 < 32766,
              "the tally's limits stay out of reach");

// The in-memory file, made once and refilled for every input.
int memory_file() {
  static int fd = -1;
  if (fd < 0) {
    fd = ::memfd_create("catalogue", MFD_CLOEXEC);
    if (fd < 0) {
      std::perror("memfd_create");
      std::abort();
    }
  }
  return fd;
}

std::string fill_memory_file(const std::string& file) {
  int fd = memory_file();
  if (::ftruncate(fd, 0) != 0) std::abort();
  size_t done = 0;
  while (done < file.size()) {
    ssize_t count = ::pwrite(fd, file.data() + done, file.size() - done, static_cast<off_t>(done));
    if (count <= 0) std::abort();
    done += static_cast<size_t>(count);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

// The tally worked out here from the bytes on its own, as the file format
// reads: CR bytes dropped, Ctrl-Z ends the data, a line ends after its LF or
// after 79 bytes; a record is 19 lines (missing ones empty) and exists when
// its first line has a byte; price on line 8 (low 16 bits, 0xFFFF no price),
// date on line 13; up to count records (taken signed). Numbers: blanks, one
// sign, digits, modulo 2^32.
struct ReferenceTally {
  std::map<uint32_t, std::pair<uint32_t, int32_t>> cells{{0u, {0u, 1}}};  // key: amount, count
  uint32_t amount_total = 0;
};

uint32_t reference_number(const std::string& line) {
  size_t at = 0;
  while (at < line.size() && std::strchr(" \t\n\v\f\r", line[at]) != nullptr && line[at] != '\0')
    ++at;
  bool negative = at < line.size() && line[at] == '-';
  if (at < line.size() && (line[at] == '+' || line[at] == '-')) ++at;
  uint32_t value = 0;
  for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at)
    value = value * 10u + uint32_t(line[at] - '0');
  return negative ? 0u - value : value;
}

ReferenceTally reference_tally(const std::string& file, int16_t count) {
  std::string data;  // the records area in text mode
  for (size_t at = HEADER_SIZE; at < file.size() && file[at] != '\x1a'; ++at) {
    if (file[at] != '\r') data.push_back(file[at]);
  }
  size_t at = 0;
  auto next_line = [&]() {
    size_t end = std::min(data.size(), at + (LINE_BUFFER_SIZE - 1));
    size_t line_feed = data.find('\n', at);
    if (line_feed != std::string::npos && line_feed < end) end = line_feed + 1;
    std::string line = data.substr(at, end - at);
    at = end;
    return line;
  };
  ReferenceTally tally;
  for (int16_t record = 0; record < count && at < data.size(); ++record) {
    std::string price_line, date_line;
    for (int line = 1; line <= RECORD_LINES; ++line) {
      std::string text = next_line();
      if (line == 8) price_line = text;
      if (line == 13) date_line = text;
    }
    uint16_t price = static_cast<uint16_t>(reference_number(price_line));
    uint32_t value = price == 0xFFFF ? 0u : price;
    tally.amount_total += value;
    uint32_t key = reference_number(date_line) / 100u;
    auto [cell, added] = tally.cells.try_emplace(key, value, 1);
    if (!added) {
      cell->second.first += value;
      ++cell->second.second;
    }
  }
  return tally;
}

void render_view(const IndexedTally& tally, int16_t position) {
  int16_t undated = position == 0 ? 1 : 0;
  YearTableView view = year_table_view(tally, undated, position);
  // The screen's lines end "\n\r"; the file holds the same lines ending CR LF.
  std::vector<std::string> lines = year_table_lines(view, "\n\r");
  if (lines.size() != 22) std::abort();
  std::string image;
  for (const std::string& line : lines) {
    if (line.size() < 2 || line.compare(line.size() - 2, 2, "\n\r") != 0) std::abort();
    image.append(line, 0, line.size() - 2).append("\r\n");
  }
  if (year_table_file_image(view) != image) std::abort();
  (void)key_help_line("\n\r");
  if (year_table_file_name(view).empty()) std::abort();
}

// The tally as data (the table sorted): one CSV line per cell after the
// header, books and yen adding up to the cells' (yen modulo 2^32, as
// amount_total); the JSON in ASCII and ending with the grand totals.
void check_tally_data(const Tally& tally, uint16_t record_count) {
  std::string csv = tally_csv(tally);
  if (csv.rfind("year,month,books,yen\n", 0) != 0 || csv.back() != '\n') std::abort();
  long lines = std::count(csv.begin(), csv.end(), '\n');
  if (static_cast<std::size_t>(lines) != tally.table.size() + 1) std::abort();
  uint64_t books = 0;
  uint32_t yen = 0;
  for (size_t at = csv.find('\n') + 1; at < csv.size(); at = csv.find('\n', at) + 1) {
    size_t yen_at = csv.rfind(',', csv.find('\n', at)) + 1;
    size_t books_at = csv.rfind(',', yen_at - 2) + 1;
    books += std::strtoull(csv.c_str() + books_at, nullptr, 10);
    yen += static_cast<uint32_t>(std::strtoull(csv.c_str() + yen_at, nullptr, 10));
  }
  uint64_t cell_books = static_cast<uint64_t>(tally.table[0].count - 1);
  for (std::size_t i = 1; i < tally.table.size(); ++i)
    cell_books += static_cast<uint64_t>(tally.table[i].count);
  if (books != cell_books || yen != tally.amount_total) std::abort();
  std::string json = tally_json(tally, {{"fuzz.tqv", record_count}});
  for (char c : json) {
    if (static_cast<unsigned char>(c) >= 0x80) std::abort();
  }
  char total[64];
  std::snprintf(total, sizeof total, "  \"total\": {\"books\": %u, \"yen\": %u}\n}\n",
                static_cast<unsigned>(tally.records_total),
                static_cast<unsigned>(tally.amount_total));
  if (!json.ends_with(total)) std::abort();
}

// The report page of the views (the table sorted and indexed): whole, one
// section per year with its twelve month rows, and valid UTF-8 throughout,
// a name of markup and invalid bytes escaped.
void check_page(const IndexedTally& tally, uint16_t record_count) {
  const std::string page = tally_page(tally, {{"<b>&\"\xFF.tqv", record_count}});
  if (!page.starts_with("<!DOCTYPE html>\n") || !page.ends_with("</html>\n")) std::abort();
  if (page.find("<b>") != std::string::npos || valid_utf8(page) != page) std::abort();
  long months = 0;
  for (size_t at = page.find("data-month="); at != std::string::npos;
       at = page.find("data-month=", at + 1)) {
    ++months;
  }
  if (months != 12L * tally.years.year_count) std::abort();
}

// The distinct years above 0 among the cells.
int32_t years_above_0(const TallyTable& table) {
  std::vector<uint32_t> years;
  for (const MonthTally& cell : table)
    if (cell.key / 100u != 0) years.push_back(cell.key / 100u);
  std::sort(years.begin(), years.end());
  return static_cast<int32_t>(std::unique(years.begin(), years.end()) - years.begin());
}

// Loads the file as the program does, checks the tally against expected
// (when given) and the index, and returns the indexed tally, or nothing
// where the program stops (a wrong revision, more years than the index
// holds).
std::optional<IndexedTally> load(const std::string& file, const ReferenceTally* expected) {
  std::string name = fill_memory_file(file);

  // The file tallied on its own, as a loading thread does it.
  FileTally alone;
  alone.name = name;
  static platform::CatalogueFile reader;
  static MonthIndex index;
  static std::atomic<bool> stop{false};
  load_file_tally(alone, reader, index, stop);
  if (alone.failure == FailKind::WRONG_REVISION) return std::nullopt;
  if (alone.failure || !alone.header_read) std::abort();  // an in-memory file always reads
  const uint16_t record_count = alone.record_count;

  // Merged into a new table, as the load sequence does it.
  Tally tally;
  MonthIndex table_index = index_of(tally.table);
  const MergeResult merged = merge_file_tally(tally.table, table_index, alone.months);
  if (merged.limit != nullptr || merged.out_of_memory) std::abort();
  tally.records_total = record_count;
  tally.amount_total = alone.amount;
  if (tally.table.empty() || tally.table[0].key != 0) std::abort();

  // The tally holds what the bytes say.
  if (expected != nullptr) {
    if (tally.amount_total != expected->amount_total ||
        tally.table.size() != expected->cells.size()) {
      std::abort();
    }
    for (const MonthTally& cell : tally.table) {
      auto reference = expected->cells.find(cell.key);
      if (reference == expected->cells.end() || cell.amount != reference->second.first ||
          cell.count != reference->second.second) {
        std::abort();
      }
    }
  }

  const int32_t years = years_above_0(tally.table);
  if (years > YEAR_INDEX_SIZE - 1) return std::nullopt;  // the program refuses the file here

  IndexedTally indexed = index_years(std::move(tally));
  const TallyTable& table = indexed.tally.table;
  for (std::size_t i = 1; i < table.size(); ++i) {
    if (table[i - 1].key >= table[i].key || table[i].count < 1) std::abort();
  }
  check_tally_data(indexed.tally, record_count);
  // One entry for each year above 0, at the first cell of that year.
  const YearIndex& index_of_years = indexed.years;
  if (index_of_years.year_count != years || index_of_years.entries[0] != 0) std::abort();
  for (int k = 1; k < YEAR_INDEX_SIZE; ++k) {
    const int16_t cell = index_of_years.entries[static_cast<std::size_t>(k)];
    if (k > index_of_years.year_count) {
      if (cell != -1) std::abort();
      continue;
    }
    if (cell < 1 || static_cast<std::size_t>(cell) >= table.size() ||
        (k > 1 && cell <= index_of_years.entries[static_cast<std::size_t>(k) - 1]))
      std::abort();
    if (table[static_cast<std::size_t>(cell)].key / 100u ==
        table[static_cast<std::size_t>(cell) - 1].key / 100u)
      std::abort();
  }
  return indexed;
}

// The file with blank records put in front of its own, so that its first
// record lines meet the end of the text reader's first block, where
// the reader's fast paths hand over to its slow one; how many of its bytes
// stand before that edge follows the input's size. Empty when the header
// reads no record.
std::string shifted_file(const std::string& file) {
  uint16_t count = platform::get_u16_le(file.data() + RECORD_COUNT_OFFSET);
  if (count > 32767) return "";
  constexpr size_t lines = FILLER_RECORDS * RECORD_LINES;  // at most 79 bytes each
  const size_t filler = READ_BLOCK - file.size() % 160;
  static_assert(lines * (LINE_BUFFER_SIZE - 1) >= READ_BLOCK,
                "the filler lines can fill the block");
  std::string shifted = file.substr(0, HEADER_SIZE);
  platform::put_u16_le(&shifted[RECORD_COUNT_OFFSET],
                       static_cast<uint16_t>(std::min(count + FILLER_RECORDS, 32767)));
  for (size_t line = 0; line < lines; ++line) {
    size_t length = filler / lines + (line < filler % lines ? 1 : 0);
    shifted.append(length - 1, ' ').push_back('\n');
  }
  return shifted.append(file, HEADER_SIZE);
}

}  // namespace

// Every fast form of the reader's one-pass marking of the input's first
// block against the plain byte-by-byte marking.
void compare_markings(const std::string& file) {
  namespace marks = platform::line_marks;
  const size_t size = std::min(file.size(), READ_BLOCK);
  std::string block = file.substr(0, size) + std::string(64, '\0');
  const size_t words = (size + 63) / 64 + 1;
  std::vector<uint64_t> feeds[2] = {std::vector<uint64_t>(words), std::vector<uint64_t>(words)};
  std::vector<uint16_t> ends[2] = {std::vector<uint16_t>(size + 64),
                                   std::vector<uint16_t>(size + 64)};
  const marks::Result plain =
      marks::mark_block_plain(block.data(), size, {feeds[1].data(), ends[1].data()});
  const size_t used = (plain.data_size + 63) / 64 + 1;
  for (const marks::Form& form : marks::available_forms()) {
    const marks::Result fast = form.mark(block.data(), size, {feeds[0].data(), ends[0].data()});
    if (fast.data_size != plain.data_size || fast.stopped != plain.stopped ||
        fast.clean != plain.clean || fast.end_count != plain.end_count ||
        !std::equal(feeds[0].begin(), feeds[0].begin() + used, feeds[1].begin()) ||
        !std::equal(ends[0].begin(), ends[0].begin() + plain.end_count, ends[1].begin())) {
      std::abort();
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > LARGEST_INPUT) return 0;
  std::string file(reinterpret_cast<const char*>(data), size);
  compare_markings(file);
  uint16_t count =
      size >= HEADER_SIZE ? platform::get_u16_le(file.data() + RECORD_COUNT_OFFSET) : 0;
  ReferenceTally expected = reference_tally(file, static_cast<int16_t>(count));
  const std::optional<IndexedTally> tally = load(file, &expected);
  if (!tally) return 0;
  // The browser opens on the latest year; the up key steps to the undated view.
  for (int16_t position = tally->years.year_count; position >= 0; --position)
    render_view(*tally, position);
  check_page(*tally, count);

  // The same records once more, read across the edge of the reader's block:
  // the same tally but for the blank books in the undated cell (unless the
  // header's count left some records unread).
  std::string shifted = shifted_file(file);
  if (shifted.empty()) return 0;
  expected.cells[0].second += FILLER_RECORDS;
  bool all_read = count + FILLER_RECORDS <= 32767;
  if (!load(shifted, all_read ? &expected : nullptr)) std::abort();  // blank records add no year
  return 0;
}
