// The plain reference of the totalizer's loading, which the tests and the
// checks compare the program's own path against: catalogue files loaded one
// after the other, each record read whole through read_record (all its 19
// lines) and added to the table one at a time by a search from cell 0, as
// the loading of a catalogue is described, with no batch, index or merge.
#ifndef TESTS_SUPPORT_REFERENCE_TALLY_H_
#define TESTS_SUPPORT_REFERENCE_TALLY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/catalogue_file.h"
#include "totalizer/failure.h"
#include "totalizer/tally/tally.h"

namespace reference {

// Tallies up to count records of file (open, past its header; fewer when
// the file ends first) into table, record by record, the prices added to
// amount. Returns the limit text of the first record that would need a
// 32768th cell or a 32768th book in a month (that record and the rest are
// not added), or nullptr.
const char* tally_one_by_one(platform::CatalogueFile& file, int16_t count, TallyTable& table,
                             uint32_t& amount);

// What loading names gave: the tally (unsorted) as it stood at the first
// failure or at the end, the header counts of the files loaded, and the
// first failure with the line told after its message ("NAME: reason" or
// "NAME: limit"; empty for none), as the program tells it.
struct Outcome {
  Tally tally;
  std::vector<uint16_t> record_counts;
  std::optional<FailKind> failure;
  std::string line;
};

// Loads names (each given with its extension) one after the other: open,
// header (its count added to records_total), records, each check in its
// order; the 399-year limit after each file. Stops at the first failure.
Outcome load_one_by_one(const std::vector<std::string>& names);

}  // namespace reference

#endif  // TESTS_SUPPORT_REFERENCE_TALLY_H_
