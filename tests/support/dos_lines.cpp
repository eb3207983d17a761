/*
 * Splits bytes into lines in one pass, dropping CRs before they count towards a line's length.
 */
#include "support/dos_lines.h"

namespace test_support {

std::vector<std::string> dos_fgets_lines(const std::string& bytes, int size) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (c == 0x1A) break;
    if (c == '\r') continue;
    line += c;
    // With size 80, 79 bytes without LF make a line.
    if (c == '\n' || static_cast<int>(line.size()) == size - 1) {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace test_support
