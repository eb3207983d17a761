// Whole-string conversion between two character sets through the C
// library's iconv, for text from outside the programs (the locale's set) and
// for a terminal of a set other than UTF-8 and Shift-JIS.
#ifndef PLATFORM_ICONV_TEXT_H_
#define PLATFORM_ICONV_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::iconv_text {

struct Converted {
  std::string text;      // the converted bytes
  size_t used = 0;       // input bytes taken; less than the input when it ends inside a character
  bool complete = true;  // every character converted (none replaced or dropped)
};

// Converts text from the set `from` to the set `to` (iconv names). A byte
// that does not start a character of `from`, and a character that `to`
// cannot hold, become `stand_in` (nothing when it is empty) and set complete
// false. With hold_unfinished a character cut by the end of text is left
// untaken (see `used`), else it is a stand-in too. A converter that cannot be
// opened gives the text as it is, complete false.
Converted convert(const char* from, const char* to, std::string_view text,
                  std::string_view stand_in, bool hold_unfinished = false);

}  // namespace platform::iconv_text

#endif  // PLATFORM_ICONV_TEXT_H_
