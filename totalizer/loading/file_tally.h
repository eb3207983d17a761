// One catalogue file read and tallied on its own, apart from every other
// file and from the program's tally: what each loading thread makes. The
// driver merges these into the tally in command-line order
// (merge_file_tally), so that the result and every failure are what loading
// the files one after the other gives.
#ifndef TOTALIZER_LOADING_FILE_TALLY_H_
#define TOTALIZER_LOADING_FILE_TALLY_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/catalogue_file.h"
#include "totalizer/failure.h"
#include "totalizer/tally/month_tally.h"

struct FileTally {
  std::string name;  // the name with its default extension, as its progress line shows it
  // None when the file was read to its end (or to its header's count);
  // else NO_FILE (with reason), WRONG_REVISION or NO_MEMORY. The records
  // read before a read error are kept: they come first in the merge.
  std::optional<FailKind> failure;
  std::string reason;
  bool header_read = false;  // record_count holds the header's count
  uint16_t record_count = 0;
  uint32_t amount = 0;  // the sum of the price values read, wrapping
  // The months met, in the order first met, each with its books (from 0,
  // the undated cell too) and yen; and the cell of every record read, in
  // file order (a file holds at most 32767 records, so at most 32768 cells).
  std::vector<MonthTally> cells;
  std::vector<uint16_t> record_cells;
  bool stopped = false;  // given up at a block edge because stop was set
};

// Makes tally anew for tally.name and loads that file through file (any
// CatalogueFile, kept by the caller to reuse its buffers): open, header,
// records up to the header's count taken signed, each check in the order of
// load_catalogue_file. Checks stop between blocks of records and gives up
// (stopped) once it is set. Touches no shared state; never ends the run.
void load_file_tally(FileTally& tally, platform::CatalogueFile& file,
                     const std::atomic<bool>& stop);

// A place of the file's index of months by key: the month's key and its
// cell (MONTH_INDEX_EMPTY: none).
struct MonthIndexSlot {
  uint32_t key;
  uint16_t cell;
};
constexpr uint16_t MONTH_INDEX_EMPTY = 0xFFFF;
// The places a big file's index begins with.
constexpr std::size_t BIG_FILE_INDEX_SIZE = 8192;

// The same, with the index of months in index (its contents are of no
// account), which a loading thread keeps from file to file so that no file
// allocates one of its own.
void load_file_tally(FileTally& tally, platform::CatalogueFile& file,
                     std::vector<MonthIndexSlot>& index, const std::atomic<bool>& stop);

#endif  // TOTALIZER_LOADING_FILE_TALLY_H_
