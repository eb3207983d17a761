// A catalogue file opened as the driver opens it, for the loading tests that
// call the reader and the tally directly.
#ifndef TESTS_TOTALIZER_OPEN_RECORDS_H_
#define TESTS_TOTALIZER_OPEN_RECORDS_H_

#include <string>

#include "totalizer/loading/catalogue.h"

// Opens path as catalogue_stream positioned at the records.
inline bool open_records(const std::string& path) {
  return catalogue_stream.open(path).ok() && catalogue_stream.seek(RECORDS_OFFSET);
}

#endif  // TESTS_TOTALIZER_OPEN_RECORDS_H_
