// make_cp932_table: the decoding table of code page 932, taken from the C
// library's "CP932" converter and written as a C++ header, run by the build.
//   make_cp932_table OUTPUT
//
// Each double-byte code (first byte 0x81..0x9F or 0xE0..0xFC, second byte
// 0x40..0xFC) gets the one character iconv decodes it into; 0 where iconv
// gives none, more than one, or a private-use character (U+E000..U+F8FF, the
// user-defined rows), and for the second byte 0x7F, which follows no lead.
// The programs then decode without a converter of their own.
//
// This program uses iconv alone, not the text library: that library is made
// with its output. A machine whose iconv cannot convert from CP932 stops the
// build here, with the reason on standard error, exit status 1 and no header
// written.
#include <errno.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/cp932_character.h"
#include "tools/generated_file.h"

namespace {

// The rows as the text library lays them out: the leads 0x81..0x9F, then
// 0xE0..0xFC, each with every second byte 0x40..0xFC, 0x7F included.
constexpr int FIRST_TRAIL = 0x40;
constexpr int LAST_TRAIL = 0xFC;
constexpr int UNUSED_TRAIL = 0x7F;
struct LeadRange {
  int first, last;
};
constexpr LeadRange LEAD_RANGES[] = {{0x81, 0x9F}, {0xE0, 0xFC}};

// Codes on one line of the header: a row of 189 is twelve lines.
constexpr int CODES_PER_LINE = 16;

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

std::string header_of(iconv_t cd) {
  std::ostringstream out;
  out << "// Made by make_cp932_table from the C library's CP932 converter when the\n"
      << "// programs were built. Every double-byte code of code page 932 as it\n"
      << "// decodes into one character, 0 where it has none or only a private-use\n"
      << "// one: rows by first byte (0x81..0x9F, then 0xE0..0xFC), each of the\n"
      << "// second bytes 0x40..0xFC (0x7F among them, always 0).\n"
      << "#ifndef PLATFORM_TEXT_CP932_CODES_H_\n#define PLATFORM_TEXT_CP932_CODES_H_\n\n"
      << "namespace platform::sjis::cp932 {\n\ninline constexpr char32_t CODES[] = {\n";
  for (const LeadRange& range : LEAD_RANGES) {
    for (int lead = range.first; lead <= range.last; ++lead) {
      out << "    // " << hex(static_cast<unsigned>(lead), 2) << "\n";
      for (int trail = FIRST_TRAIL; trail <= LAST_TRAIL; ++trail) {
        if ((trail - FIRST_TRAIL) % CODES_PER_LINE == 0) {
          out << "    /* " << hex(static_cast<unsigned>(lead << 8 | trail), 4) << " */";
        }
        char32_t c = trail == UNUSED_TRAIL ? 0 : cp932_character::decoded(cd, lead, trail);
        out << " " << hex(static_cast<unsigned>(c), 4) << ",";
        if ((trail - FIRST_TRAIL) % CODES_PER_LINE == CODES_PER_LINE - 1 || trail == LAST_TRAIL) {
          out << "\n";
        }
      }
    }
  }
  out << "};\n\n}  // namespace platform::sjis::cp932\n\n#endif  // PLATFORM_TEXT_CP932_CODES_H_\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_cp932_table OUTPUT\n";
    return 2;
  }
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    const int error = errno;
    std::cerr << "make_cp932_table: the C library's iconv cannot convert from CP932 ("
              << std::strerror(error) << "): the build needs that converter to make the"
              << " Shift-JIS table (with glibc, the gconv module CP932.so)\n";
    return 1;
  }
  // A converter of that name that does not give あ for 0x82A0 is not code
  // page 932; a table from it would show nothing.
  const bool is_cp932 = cp932_character::decoded(cd, 0x82, 0xA0) == U'\u3042';
  const std::string header = is_cp932 ? header_of(cd) : std::string();
  iconv_close(cd);
  if (!is_cp932) {
    std::cerr << "make_cp932_table: the C library's CP932 converter does not decode"
              << " 0x82A0 as U+3042: the build cannot make the Shift-JIS table from it\n";
    return 1;
  }
  return generated_file::write(argv[1], header);
}
