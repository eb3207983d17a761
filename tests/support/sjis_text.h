// Readable expectations for the tests: text written in UTF-8 in a test or a
// fixture, beside the Shift-JIS bytes the programs write. The conversion is
// the C library's code page 932, not the programs' own codec, with the PC-98
// box characters 0x86 0xA2+n standing as U+2500+n.
#ifndef TESTS_SUPPORT_SJIS_TEXT_H_
#define TESTS_SUPPORT_SJIS_TEXT_H_

#include <string>
#include <string_view>

namespace test_support {

// The Shift-JIS bytes of utf8; throws std::runtime_error when it does not convert.
std::string sjis(std::string_view utf8);

// The UTF-8 text of Shift-JIS bytes; throws std::runtime_error when they do
// not convert.
std::string utf8_of_sjis(std::string_view sjis_bytes);

}  // namespace test_support

#endif  // TESTS_SUPPORT_SJIS_TEXT_H_
