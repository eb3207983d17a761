// Keys typed into setup's standard input by the tests that need a save and
// nothing else.
#ifndef TESTS_SUPPORT_SETUP_KEYS_H_
#define TESTS_SUPPORT_SETUP_KEYS_H_

namespace test_support {

// Every question's default (RET, or an empty line for the two directory
// questions, 12 and 14), then Y at the last: saves tovix.ini with every default.
inline constexpr char SAVE_DEFAULTS[] = "\r\r\r\r\r\r\r\r\r\r\r\n\r\n\r\r\r\r\ry";

}  // namespace test_support

#endif  // TESTS_SUPPORT_SETUP_KEYS_H_
