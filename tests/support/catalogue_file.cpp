#include "support/catalogue_file.h"

#include "platform/files/little_endian.h"

namespace test_support {

std::string catalogue(const std::vector<Book>& books) {
  std::string bytes = "Tessaquilvaran1.3";
  platform::append_u16_le(bytes, static_cast<uint16_t>(books.size()));
  for (const Book& book : books) {
    for (int line = 1; line <= 19; ++line) {
      if (line == 8) bytes += std::to_string(book.price);
      else if (line == 13) bytes += std::to_string(book.date);
      else if (line == 2) bytes += "Title";
      else if (line == 1 || line == 7 || line == 9 || line == 12 || line == 14) bytes += "0";
      bytes += "\r\n";
    }
  }
  return bytes;
}

}  // namespace test_support
