// The decoding table the build takes from the C library's CP932 converter,
// against that converter as it is now: a table made by another machine's
// library, or laid out apart from the decoder's reading of it, shows here.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/text/sjis.h"

namespace platform::sjis {
namespace {

// The converter's one character for a pair; 0 for none, for more than one
// and for a private-use one (the user-defined rows).
char32_t converter_code(iconv_t cd, uint8_t lead, uint8_t trail) {
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  unsigned char out[8] = {};
  char* in_ptr = in;
  char* out_ptr = reinterpret_cast<char*>(out);
  size_t in_left = sizeof in;
  size_t out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) return 0;
  if (in_left != 0 || sizeof out - out_left != 4) return 0;
  char32_t c = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
  return c >= 0xE000 && c <= 0xF8FF ? 0 : c;
}

// The PC-98 rows that decode gives from its own rules, not from the table.
bool is_pc98_row(uint8_t lead, uint8_t trail) {
  return cells_of(lead, trail) == 1 || (lead == 0x86 && trail >= 0xA2);
}

TEST(Cp932Table, every_code_decodes_as_the_c_librarys_converter_gives_it) {
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "no CP932 converter";
  std::vector<std::string> differing;
  int characters = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      auto l = static_cast<uint8_t>(lead), t = static_cast<uint8_t>(trail);
      if (!is_lead_byte(l) || !is_trail_byte(t) || is_pc98_row(l, t)) continue;
      const char32_t expected = converter_code(cd, l, t);
      const char32_t decoded = decode(l, t);
      if (expected != 0) ++characters;
      if (decoded != expected) {
        char line[64];
        std::snprintf(line, sizeof line, "0x%02X%02X: U+%04X, the converter U+%04X", lead, trail,
                      static_cast<unsigned>(decoded), static_cast<unsigned>(expected));
        differing.push_back(line);
      }
    }
  }
  iconv_close(cd);
  // Not a converter that gives (nearly) nothing: code page 932 has some
  // 7,700 characters outside the PC-98 rows.
  EXPECT_GT(characters, 7000);
  EXPECT_TRUE(differing.empty()) << differing.size()
                                 << " codes differ, the first: " << differing.front();
}

}  // namespace
}  // namespace platform::sjis
