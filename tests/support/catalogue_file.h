// Catalogue file bytes for whole-program tests: the magic, the record count
// and 19 CR LF lines per book, as the editor writes them.
#ifndef TESTS_SUPPORT_CATALOGUE_FILE_H_
#define TESTS_SUPPORT_CATALOGUE_FILE_H_

#include <string>
#include <vector>

namespace test_support {

struct Book {
  int price;  // yen; -1 for none
  long date;  // YYYYMMDD; 0 for none
};

// The whole file: price on line 8, date on line 13, a title on line 2, the
// other number lines 0, the other text lines empty.
std::string catalogue(const std::vector<Book>& books);

}  // namespace test_support

#endif  // TESTS_SUPPORT_CATALOGUE_FILE_H_
