// The load of one catalogue file into the tally, as every run that loads
// does it (the driver, and the tests and the fuzz target beside it): open,
// header, records, each check in its order. It prints nothing and ends
// nothing on its own: it says which failure it met, and the caller tells it.
#ifndef TOTALIZER_LOADING_CATALOGUE_LOAD_H_
#define TOTALIZER_LOADING_CATALOGUE_LOAD_H_

#include <cstdint>
#include <optional>
#include <string>

#include "totalizer/failure.h"

// What the load of one file gave.
struct CatalogueLoad {
  // None when the file was loaded; else the kind of its failure for fail:
  // NO_FILE or WRONG_REVISION.
  std::optional<FailKind> failure;
  // NO_FILE: why, as the system says it ("No such file or directory");
  // else empty.
  std::string reason;
  uint16_t record_count = 0;  // the header's record count (0 until it was read)
};

// Loads the catalogue file name (the name as typed, found without regard to
// case when no such file exists) into the tally and the grand totals:
// opens it, reads its header and adds its record count to records_total,
// calls header_read (when given) with that count, then tallies its records
// with tally_records (the count taken signed: 32768 or more reads no
// record), and closes it. The file is opened once and read on from its
// header. Stops at the first failure, with the totals as they stand:
//  - NO_FILE when it cannot be opened as a regular file, or a read fails
//    (in the header or among the records: totals of a file read in part
//    would be wrong);
//  - WRONG_REVISION when the file does not begin with the whole header.
// The tally's own limits still end the run as tally_records says.
// REQUIRES: reset_tally() has set up the tally.
CatalogueLoad load_catalogue_file(const std::string& name,
                                  void (*header_read)(uint16_t record_count));

#endif  // TOTALIZER_LOADING_CATALOGUE_LOAD_H_
