// The decoding table the build takes from the C library's CP932 converter,
// against that converter as it is now: a table made by another machine's
// library, or laid out apart from the decoder's reading of it, shows here.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/text/sjis.h"
#include "tools/cp932_character.h"

namespace platform::sjis {
namespace {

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
      const char32_t expected = cp932_character::decoded(cd, l, t);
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
