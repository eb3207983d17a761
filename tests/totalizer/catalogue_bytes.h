// Catalogue file bytes for the loading tests, built the way the editor
// writes them (or deliberately not), and a way to read them as the driver
// does.
#ifndef TESTS_TOTALIZER_CATALOGUE_BYTES_H_
#define TESTS_TOTALIZER_CATALOGUE_BYTES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "platform/files/little_endian.h"
#include "totalizer/catalogue.h"

namespace catalogue_bytes {

// The 19 header bytes with a record count.
inline std::string header(uint16_t count) {
  std::string bytes = CATALOGUE_MAGIC;
  platform::append_u16_le(bytes, count);
  return bytes;
}

// The 19 lines of a record, line 8 the price and line 13 the date; the
// other lines say which line they are ("n1", "t2", ...), number lines 0.
inline std::vector<std::string> record_lines(const std::string& price, const std::string& date) {
  std::vector<std::string> lines = {"1",   "t2",  "t3",  "t4", "t5",  "t6",  "7",   price, "9",  "t10",
                                    "t11", "12",  date,  "14", "t15", "t16", "t17", "t18", "t19"};
  return lines;
}

inline std::string join(const std::vector<std::string>& lines, const char* line_end = "\r\n") {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + line_end;
  return bytes;
}

inline std::string record(const std::string& price, const std::string& date) {
  return join(record_lines(price, date));
}

// Writes header(count) + records to dir/name and returns the path.
inline std::string write_catalogue(const test_support::TempDir& dir, const std::string& name, uint16_t count,
                                   const std::string& records) {
  return dir.write(name, header(count) + records);
}

// Opens path as catalogue_stream positioned at the records, as the driver does.
inline bool open_records(const std::string& path) {
  return catalogue_stream.open(path).ok() && catalogue_stream.seek(RECORDS_OFFSET);
}

}  // namespace catalogue_bytes

#endif  // TESTS_TOTALIZER_CATALOGUE_BYTES_H_
