/*
 * Builds catalogue files in memory out of a header and records of 19 lines. write_catalogue puts
 * records made by the caller on disk, while catalogue makes the bytes of a whole file from books.
 * The count given to write_catalogue is not compared with its records, so a test can make the two
 * disagree.
 */
#include "support/catalogue_file.h"

#include "platform/files/little_endian.h"

namespace test_support {

std::string catalogue_header(uint16_t count) {
  std::string bytes = "Tessaquilvaran1.3";
  platform::append_u16_le(bytes, count);
  return bytes;
}

std::vector<std::string> record_lines(const std::string& price, const std::string& date) {
  return {"1",   "t2", "t3", "t4", "t5",  "t6",  "7",   price, "9",  "t10",
          "t11", "12", date, "14", "t15", "t16", "t17", "t18", "t19"};
}

std::string join(const std::vector<std::string>& lines, const char* line_end) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + line_end;
  return bytes;
}

std::string record(const std::string& price, const std::string& date) {
  return join(record_lines(price, date));
}

std::string write_catalogue(const TempDir& dir, const std::string& name, uint16_t count,
                            const std::string& records) {
  return dir.write(name, catalogue_header(count) + records);
}

std::string catalogue(const std::vector<Book>& books) {
  // The count has 16 bits: 65536 books would wrap to 0.
  std::string bytes = catalogue_header(static_cast<uint16_t>(books.size()));
  for (const Book& book : books) {
    std::vector<std::string> lines(19);
    for (int number_line : {1, 7, 9, 12, 14}) lines[number_line - 1] = "0";
    lines[1] = "Title";
    lines[7] = std::to_string(book.price);
    lines[12] = std::to_string(book.date);
    bytes += join(lines);
  }
  return bytes;
}

}  // namespace test_support
