// A catalogue file opened as loading opens it, for the tests that call the
// record reader directly.
#ifndef TESTS_TOTALIZER_OPEN_RECORDS_H_
#define TESTS_TOTALIZER_OPEN_RECORDS_H_

#include <string>

#include "platform/files/catalogue_file.h"
#include "totalizer/loading/catalogue.h"

// Opens path as file, positioned at the records.
inline bool open_records(platform::CatalogueFile& file, const std::string& path) {
  return file.open(path).ok() && file.seek(RECORDS_OFFSET);
}

#endif  // TESTS_TOTALIZER_OPEN_RECORDS_H_
