// One catalogue file read and tallied on its own, apart from every other
// file and from the program's tally: what each loading thread makes. The
// load sequence merges these into the tally in command-line order
// (merge_file_tally), so that the result and every failure are what loading
// the files one after the other gives.
#ifndef TOTALIZER_LOADING_FILE_TALLY_H_
#define TOTALIZER_LOADING_FILE_TALLY_H_

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/catalogue_file.h"
#include "totalizer/failure.h"
#include "totalizer/tally/month_index.h"
#include "totalizer/tally/tally.h"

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
  FileMonths months;
  bool stopped = false;  // given up at a block edge because stop was set
};

// Reads up to count records of file (open, past its header; fewer when the
// file ends first) through read_prices_and_dates and adds each to months by
// add_to_tally, or as a new last cell (add_month) when no cell has its key;
// the prices go to amount. Looks at stop between blocks of records and
// gives up (returns false) once it is set; true when it read on to the end.
// REQUIRES: index holds the cells of months (empty at the start of a file).
bool tally_records(platform::CatalogueFile& file, int16_t count, FileMonths& months,
                   MonthIndex& index, uint32_t& amount, const std::atomic<bool>& stop);

// Makes tally anew for tally.name and loads that file through file (any
// CatalogueFile, kept by the caller to reuse its buffers) and index (its
// contents are of no account; a loading thread keeps it from file to file
// so that no file allocates one of its own): open, header, records up to
// the header's count taken signed, each check in its order. Touches no
// shared state; never ends the run.
void load_file_tally(FileTally& tally, platform::CatalogueFile& file, MonthIndex& index,
                     const std::atomic<bool>& stop);

#endif  // TOTALIZER_LOADING_FILE_TALLY_H_
