// The locales that the character-set tests run in: a UTF-8 one, C, and a
// Shift-JIS and an EUC-JP Japanese one. A Japanese locale the system lacks is
// compiled with localedef into a folder of this test process, which LOCPATH
// names for ScopedCtype and for the programs a test starts (locale_env).
#ifndef TESTS_SUPPORT_TEST_LOCALES_H_
#define TESTS_SUPPORT_TEST_LOCALES_H_

#include <string>
#include <vector>

namespace test_support {

enum class LocaleKind { UTF8, C, SHIFT_JIS, EUC_JP };

struct TestLocale {
  LocaleKind kind;
  const char* label;
  std::string name;     // for setlocale and LC_ALL; empty when it cannot be had
  const char* charset;  // the terminal's set, as iconv names it
};

// The locale of one kind, made on first use.
TestLocale test_locale(LocaleKind kind);
// All four kinds, in the order above.
std::vector<TestLocale> test_locales();

// The environment entries that run a program in the locale:
// LC_ALL, LANG and, where a locale was compiled here, LOCPATH.
std::vector<std::string> locale_env(const TestLocale& locale);

// Empty when both Japanese locales can be had; else why not, for the
// tests that need them to skip with (the system lacks them, and localedef,
// which the locales package brings with the character maps, made none).
std::string missing_japanese_locales();

// Skips the test where the Japanese locales cannot be had, with the reason.
#define SKIP_WITHOUT_JAPANESE_LOCALES()                                            \
  do {                                                                             \
    const std::string missing_locales_ = test_support::missing_japanese_locales(); \
    if (!missing_locales_.empty()) GTEST_SKIP() << missing_locales_;               \
  } while (false)

// Sets LC_CTYPE of this process for the lifetime of the object, and back.
class ScopedCtype {
 public:
  explicit ScopedCtype(const std::string& name);
  ~ScopedCtype();
  ScopedCtype(const ScopedCtype&) = delete;
  ScopedCtype& operator=(const ScopedCtype&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_;
};

}  // namespace test_support

#endif  // TESTS_SUPPORT_TEST_LOCALES_H_
