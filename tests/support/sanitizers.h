// What a sanitizer build does to a test of the real programs.
#ifndef TESTS_SUPPORT_SANITIZERS_H_
#define TESTS_SUPPORT_SANITIZERS_H_

namespace test_support {

// ThreadSanitizer's runtime writes to a file of its own as the program
// starts, before the program can catch SIGXFSZ: a file-size limit of 0 ends
// such a build there, whatever the program does.
#if defined(__SANITIZE_THREAD__)
constexpr bool SANITIZER_WRITES_AT_START = true;
#else
constexpr bool SANITIZER_WRITES_AT_START = false;
#endif

}  // namespace test_support

#endif  // TESTS_SUPPORT_SANITIZERS_H_
