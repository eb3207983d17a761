#include "support/test_locales.h"

#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"

namespace test_support {
namespace {

// The folder of compiled locales, made once (when a locale is missing) and
// removed at exit; empty when none was made.
std::string& compiled_folder() {
  static std::string folder;
  return folder;
}

bool usable(const std::string& name) {
  locale_t l = newlocale(LC_CTYPE_MASK, name.c_str(), nullptr);
  if (l == nullptr) return false;
  freelocale(l);
  return true;
}

// The two Japanese locales, from the system or else compiled here. LOCPATH
// names the folder only for setlocale (ScopedCtype) and for the programs a
// test starts: the C library remembers a locale it did not find, and its
// newlocale leaks the path list while LOCPATH is set.
struct Japanese {
  std::string shift_jis, euc_jp;
};

const Japanese& japanese() {
  static const Japanese made = [] {
    struct Wanted {
      const char* name;
      const char* charmap;
      std::string Japanese::*field;
    };
    const Wanted wanted[] = {{"ja_JP.SJIS", "SHIFT_JIS", &Japanese::shift_jis},
                             {"ja_JP.EUC-JP", "EUC-JP", &Japanese::euc_jp}};
    Japanese result;
    std::vector<const Wanted*> missing;
    for (const Wanted& w : wanted) {
      if (usable(w.name)) {
        result.*w.field = w.name;
      } else {
        missing.push_back(&w);
      }
    }
    if (missing.empty()) return result;
    static const TempDir folder;
    compiled_folder() = folder.path();
    for (const Wanted* w : missing) {
      const std::string command = std::string("localedef -i ja_JP -f ") + w->charmap +
                                  " --no-warnings=ascii " + compiled_folder() + "/" + w->name +
                                  " >/dev/null 2>&1";
      if (std::system(command.c_str()) == 0) result.*w->field = w->name;
    }
    return result;
  }();
  return made;
}

}  // namespace

TestLocale test_locale(LocaleKind kind) {
  switch (kind) {
    case LocaleKind::UTF8:
      return {kind, "C.UTF-8", usable("C.UTF-8") ? "C.UTF-8" : "", "UTF-8"};
    case LocaleKind::C:
      return {kind, "C", "C", "UTF-8"};  // the terminal is taken as UTF-8
    case LocaleKind::SHIFT_JIS:
      return {kind, "ja_JP.SJIS", japanese().shift_jis, "CP932"};
    case LocaleKind::EUC_JP:
      return {kind, "ja_JP.EUC-JP", japanese().euc_jp, "EUC-JP"};
  }
  return {kind, "", "", ""};
}

std::vector<TestLocale> test_locales() {
  return {test_locale(LocaleKind::UTF8), test_locale(LocaleKind::C),
          test_locale(LocaleKind::SHIFT_JIS), test_locale(LocaleKind::EUC_JP)};
}

std::string missing_japanese_locales() {
  for (const char* name : {"ja_JP.SJIS", "ja_JP.EUC-JP"}) {
    const bool had = std::string(name) == "ja_JP.SJIS" ? !japanese().shift_jis.empty()
                                                       : !japanese().euc_jp.empty();
    if (!had)
      return std::string("no locale ") + name +
             ", and localedef could not make one (the locales package)";
  }
  return "";
}

std::vector<std::string> locale_env(const TestLocale& locale) {
  std::vector<std::string> env = {"LC_ALL=" + locale.name, "LANG=" + locale.name};
  if (!compiled_folder().empty()) env.push_back("LOCPATH=" + compiled_folder());
  return env;
}

ScopedCtype::ScopedCtype(const std::string& name) {
  const char* now = setlocale(LC_CTYPE, nullptr);
  previous_ = now != nullptr ? now : "C";
  const bool compiled = !compiled_folder().empty();
  if (compiled) setenv("LOCPATH", compiled_folder().c_str(), 1);
  ok_ = !name.empty() && setlocale(LC_CTYPE, name.c_str()) != nullptr;
  if (compiled) unsetenv("LOCPATH");  // the locale's files are read by now
}

ScopedCtype::~ScopedCtype() {
  const bool compiled = !compiled_folder().empty();
  if (compiled) setenv("LOCPATH", compiled_folder().c_str(), 1);
  setlocale(LC_CTYPE, previous_.c_str());
  if (compiled) unsetenv("LOCPATH");
}

}  // namespace test_support
