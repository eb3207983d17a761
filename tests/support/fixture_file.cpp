/*
 * Reads a fixture and swaps each version mark for the built version.
 */
#include "support/fixture_file.h"

#include <string_view>

#include "support/temp_dir.h"
#include "version.h"

namespace test_support {

std::string read_fixture(const std::string& path) {
  std::string bytes = read_file(path);
  const std::string_view mark = VERSION_MARK;
  for (size_t at = bytes.find(mark); at != std::string::npos; at = bytes.find(mark, at)) {
    bytes.replace(at, mark.size(), TOVIX_VERSION);
    // The search resumes after the inserted text, so that text is never itself searched.
    at += std::string_view(TOVIX_VERSION).size();
  }
  return bytes;
}

}  // namespace test_support
