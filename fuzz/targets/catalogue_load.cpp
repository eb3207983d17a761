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

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "totalizer/catalogue.h"
#include "totalizer/driver.h"
#include "totalizer/tally.h"
#include "totalizer/year_view.h"

namespace {

constexpr size_t LARGEST_INPUT = 512 * 1024;  // 27594 records at most: below every limit
static_assert(LARGEST_INPUT / RECORD_LINES + 1 < 32766, "the tally's limits stay out of reach");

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

std::string fill_memory_file(const uint8_t* data, size_t size) {
  int fd = memory_file();
  if (::ftruncate(fd, 0) != 0) std::abort();
  size_t done = 0;
  while (done < size) {
    ssize_t count = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > LARGEST_INPUT) return 0;
  std::string name = fill_memory_file(data, size);

  if (reset_tally() != 0) std::abort();
  records_total = 0;
  amount_total = 0;
  month_slots = MonthSlots{};

  // The driver's load_catalogue, each fail() a return.
  if (catalogue_stream.open(name) != platform::OpenError::none) std::abort();
  uint16_t record_count = 0;
  int16_t header = read_catalogue_header(catalogue_stream, record_count);
  catalogue_stream.close();
  if (header != 0) return 0;  // wrong revision
  records_total += record_count;
  if (catalogue_stream.open(name) != platform::OpenError::none || !catalogue_stream.seek(RECORDS_OFFSET)) {
    std::abort();
  }
  int16_t cells = tally_records(static_cast<int16_t>(record_count));
  catalogue_stream.close();
  if (cells != tally_count || tally_count < 1 || TallyTable[0].key != 0) std::abort();

  if (count_years(tally_count) > YEAR_INDEX_SIZE - 1) {
    (void)fail_message(1);  // the driver refuses the file here
    return 0;
  }
  sort_tallies();
  for (int16_t i = 1; i < tally_count; ++i) {
    if (TallyTable[i - 1].key >= TallyTable[i].key || TallyTable[i].count < 1) std::abort();
  }
  build_year_index(tally_count);
  if (year_count < 0 || year_count > YEAR_INDEX_SIZE - 1 || YearIndex[0] != 0) std::abort();

  // The browser opens on the latest year; the up key steps to the undated view.
  for (int16_t position = year_count; position >= 0; --position) render_view(position);
  return 0;
}
