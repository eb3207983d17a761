// The whole load of one catalogue file from memory, as tqvtotal does it:
// header, records into the tally, the 399-year check, sort and year index,
// then every view as the browser walks them (latest year up to the undated
// view), with its table lines and its export file image rendered to
// memory. The bytes are the file; they reach the reader through an in-memory
// file (memfd), so the real open, header read, seek and text-mode reader run.
//
// fail() ends the program and must not be reached: the driver's own checks
// that lead there are made here without calling it, and inputs are kept
// below the size at which the tally's limits could be met (a record takes
// at least 19 bytes but the last, and a cell or a month's count reaches its
// 16-bit limit only after 32766 records).
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/little_endian.h"
#include "totalizer/catalogue.h"
#include "totalizer/driver.h"
#include "totalizer/tally.h"
#include "totalizer/year_view.h"

namespace {

constexpr size_t LARGEST_INPUT = 512 * 1024;  // 27594 records at most: below every limit
constexpr size_t READ_BLOCK = 32 * 1024;    // what the text reader reads at once
// With the 22 blank records of the shifted file in front.
static_assert((LARGEST_INPUT + READ_BLOCK) / RECORD_LINES + 23 < 32766, "the tally's limits stay out of reach");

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

void render_view(int16_t position) {
  int16_t undated = position == 0 ? 1 : 0;
  fill_month_slots(position);
  YearTableView view = year_table_view(undated, position);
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

// Loads the file as the driver does, checks the tally and the index, and
// returns true when the views could be shown (false where the driver stops).
bool load(const std::string& file) {
  std::string name = fill_memory_file(file);

  if (reset_tally() != 0) std::abort();
  records_total = 0;
  amount_total = 0;
  month_slots = MonthSlots{};

  // The driver's load_catalogue, each fail() a return.
  if (catalogue_stream.open(name) != platform::OpenError::none) std::abort();
  uint16_t record_count = 0;
  int16_t header = read_catalogue_header(catalogue_stream, record_count);
  catalogue_stream.close();
  if (header != 0) return false;  // wrong revision
  records_total += record_count;
  if (catalogue_stream.open(name) != platform::OpenError::none || !catalogue_stream.seek(RECORDS_OFFSET)) {
    std::abort();
  }
  int16_t cells = tally_records(static_cast<int16_t>(record_count));
  catalogue_stream.close();
  if (cells != tally_count || tally_count < 1 || TallyTable[0].key != 0) std::abort();

  int32_t years = count_years(tally_count);
  if (years > YEAR_INDEX_SIZE - 1) {
    (void)fail_message(1);  // the driver refuses the file here
    return false;
  }
  // Every record read went into exactly one cell, its price with it; no more
  // records were read than the header promises (taken signed).
  uint32_t cell_amounts = 0;
  int32_t books = -1;  // the undated cell counts one more
  for (int16_t i = 0; i < tally_count; ++i) {
    cell_amounts += TallyTable[i].amount;
    books += TallyTable[i].count;
  }
  if (cell_amounts != amount_total) std::abort();
  if (books < 0 || books > std::max<int32_t>(static_cast<int16_t>(record_count), 0)) std::abort();

  sort_tallies();
  for (int16_t i = 1; i < tally_count; ++i) {
    if (TallyTable[i - 1].key >= TallyTable[i].key || TallyTable[i].count < 1) std::abort();
  }
  build_year_index(tally_count);
  // One entry for each year above 0, at the first cell of that year.
  if (year_count != years || YearIndex[0] != 0) std::abort();
  for (int k = 1; k < YEAR_INDEX_SIZE; ++k) {
    if (k > year_count) {
      if (YearIndex[k] != -1) std::abort();
      continue;
    }
    int16_t cell = YearIndex[k];
    if (cell < 1 || cell >= tally_count || (k > 1 && cell <= YearIndex[k - 1])) std::abort();
    if (TallyTable[cell].key / 100u == TallyTable[cell - 1].key / 100u) std::abort();
  }
  return true;
}

// The file with 22 blank records put in front of its own, so that its first
// record lines meet the end of the text reader's first block (32 KiB), where
// the reader's fast paths hand over to its slow one; how many of its bytes
// stand before that edge follows the input's size. Empty when the header
// reads no record.
std::string shifted_file(const std::string& file) {
  uint16_t count = platform::get_u16_le(file.data() + RECORD_COUNT_OFFSET);
  if (count > 32767) return "";
  constexpr int FILLER_RECORDS = 22;
  constexpr size_t LINES = FILLER_RECORDS * RECORD_LINES;  // at most 79 bytes each
  const size_t filler = READ_BLOCK - file.size() % 160;
  static_assert(LINES * (LINE_BUFFER_SIZE - 1) >= READ_BLOCK, "the filler lines can fill the block");
  std::string shifted = file.substr(0, HEADER_SIZE);
  platform::put_u16_le(&shifted[RECORD_COUNT_OFFSET],
                       static_cast<uint16_t>(std::min(count + FILLER_RECORDS, 32767)));
  for (size_t line = 0; line < LINES; ++line) {
    size_t length = filler / LINES + (line < filler % LINES ? 1 : 0);
    shifted.append(length - 1, ' ').push_back('\n');
  }
  return shifted.append(file, HEADER_SIZE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > LARGEST_INPUT) return 0;
  std::string file(reinterpret_cast<const char*>(data), size);
  if (!load(file)) return 0;
  // The browser opens on the latest year; the up key steps to the undated view.
  for (int16_t position = year_count; position >= 0; --position) render_view(position);

  // The same records read across the block's edge tally alike, but for the
  // 22 blank books in the undated cell.
  std::vector<MonthTally> cells(TallyTable, TallyTable + tally_count);
  uint32_t amount = amount_total;
  std::string shifted = shifted_file(file);
  if (shifted.empty()) return 0;
  if (!load(shifted)) std::abort();  // blank records add no year
  if (platform::get_u16_le(file.data() + RECORD_COUNT_OFFSET) + 22 > 32767) return 0;  // some not read
  if (static_cast<size_t>(tally_count) != cells.size() || amount_total != amount) std::abort();
  for (size_t i = 0; i < cells.size(); ++i) {
    const MonthTally& cell = TallyTable[i];
    int expected_count = cells[i].count + (i == 0 ? 22 : 0);
    if (cell.key != cells[i].key || cell.amount != cells[i].amount || cell.count != expected_count) std::abort();
  }
  return 0;
}
