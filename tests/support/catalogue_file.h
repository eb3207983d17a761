// Catalogue file bytes for the tests: the 17-byte magic, the record count
// (16 bits, low byte first) and 19 lines per book, as the editor writes
// them, or deliberately not (the lines are the test's to change).
#ifndef TESTS_SUPPORT_CATALOGUE_FILE_H_
#define TESTS_SUPPORT_CATALOGUE_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace test_support {

// The 19 header bytes with a record count.
std::string catalogue_header(uint16_t count);

// The 19 lines of a record, line 8 the price and line 13 the date; the
// other lines say which line they are ("1", "t2", ...: number lines the
// number, text lines "t" and the number).
std::vector<std::string> record_lines(const std::string& price, const std::string& date);

// The lines, each followed by line_end.
std::string join(const std::vector<std::string>& lines, const char* line_end = "\r\n");

// join(record_lines(price, date)).
std::string record(const std::string& price, const std::string& date);

// Writes catalogue_header(count) + records to dir/name and returns the path.
std::string write_catalogue(const TempDir& dir, const std::string& name, uint16_t count,
                            const std::string& records);

struct Book {
  int price;  // yen; -1 for none
  long date;  // YYYYMMDD; 0 for none
};

// The whole file, one record a book: price on line 8, date on line 13, a
// title on line 2, the other number lines 0, the other text lines empty.
std::string catalogue(const std::vector<Book>& books);

}  // namespace test_support

#endif  // TESTS_SUPPORT_CATALOGUE_FILE_H_
