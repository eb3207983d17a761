// The model of reading a DOS text file line by line, byte by byte, that the
// line readers of the programs must agree with.
#ifndef TESTS_SUPPORT_DOS_LINES_H_
#define TESTS_SUPPORT_DOS_LINES_H_

#include <string>
#include <vector>

namespace test_support {

// The lines DOS text-mode fgets with a buffer of size bytes gives: every CR
// dropped, a line ended by LF (kept) or after size - 1 bytes, Ctrl-Z the end
// of the data, a last line without LF kept as it is.
std::vector<std::string> dos_fgets_lines(const std::string& bytes, int size = 80);

}  // namespace test_support

#endif  // TESTS_SUPPORT_DOS_LINES_H_
