// Every message of tovix-setup's settings options and of tqvtotal's data
// modes (--csv, --json, --html), run in a UTF-8, the C and a Shift-JIS
// locale: standard error holds the message in the locale's encoding, into a
// pipe and on a terminal alike. The memory message too, met under a limit
// of the address space (prlimit), at the highest limit at which the run
// fails, where its largest allocation is the one that finds no room.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/text/iconv_text.h"
#include "support/catalogue_file.h"
#include "support/process.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"
#include "support/test_locales.h"

namespace {

using test_support::LocaleKind;
using test_support::TempDir;
using test_support::TestLocale;

const char PRLIMIT[] = "/usr/bin/prlimit";
constexpr long KIB = 1024;
constexpr int WAIT_MS = 10000;

const std::string NOTHING = "tovix-setup: 何も書き込みませんでした。\n";
const std::string SEE_HELP = "tovix-setup: 使い方は tovix-setup --help で\n";
const std::string USAGE = "  Usage : tqvtotal [tqv-files ... ] \n";
const std::string NO_MEMORY = "メモリが確保できません。\n";

struct MessageCase {
  MessageCase(const char* name, const char* binary, std::vector<std::string> arguments,
              std::function<void(const TempDir&)> files, int exit_status, std::string message)
      : label(name),
        program(binary),
        args(std::move(arguments)),
        prepare(std::move(files)),
        status(exit_status),
        err(std::move(message)) {}
  MessageCase under_a_memory_limit() const {
    MessageCase c = *this;
    c.memory = true;
    return c;
  }
  MessageCase shown_as(std::string text) const {
    MessageCase c = *this;
    c.shown = std::move(text);
    return c;
  }

  const char* label;
  const char* program;
  std::vector<std::string> args;
  std::function<void(const TempDir&)> prepare;  // the files the run finds; may be empty
  int status;
  std::string err;      // the whole of standard error, in UTF-8
  bool memory = false;  // run under the highest address-space limit that fails
  std::string shown;    // what a terminal shows of it, when not err (a control byte as "?")
};

// The defaults with the fixed first word 7 (9 when saved) and ems_pages 2000.
void odd_settings(const TempDir& dir) {
  test_support::ProcessOptions o;
  o.args = {"--defaults"};
  o.working_dir = dir.path();
  ASSERT_EQ(test_support::run_process(SETUP_PATH, o).exit_status, 0);
  std::string image = dir.read("tovix.ini");
  image.replace(0, 2, std::string("\x07\x00", 2));
  image.replace(34, 2, "\xd0\x07");
  dir.write("tovix.ini", image);
}

void answer_files(const TempDir& dir) {
  dir.write("zero.txt", std::string("data_dir=a\0b\n", 13));
  dir.write("long.txt", std::string(5000, 'x') + "\n");
  dir.write("large.txt", std::string(1100000, '\n'));
  std::string comments;
  while (comments.size() < 1000000) comments += "# " + std::string(4000, 'c') + "\n";
  dir.write("comments.txt", comments);
}

void catalogues(const TempDir& dir) {
  test_support::write_catalogue(dir, "first.tqv", 1, test_support::record("1", "20240101"));
  std::string years;
  for (int year = 1; year <= 399; ++year)
    years += test_support::record("1", std::to_string(year * 10000 + 101));
  test_support::write_catalogue(dir, "years.tqv", 399, years);
  std::string months;
  for (int year = 1700; year < 2000; ++year) {
    for (int month = 1; month <= 40; ++month)
      months += test_support::record("1", std::to_string(year * 10000 + month * 100 + 1));
  }
  test_support::write_catalogue(dir, "months.tqv", 12000, months);
  dir.write("bad.tqv", "no catalogue at all, only these words\n");
}

std::vector<MessageCase> cases() {
  const std::string x80(80, 'x'), y79(79, 'y');
  return {
      // tovix-setup: the values refused
      {"a mode",
       SETUP_PATH,
       {"--set", "circle_name_input=x"},
       {},
       255,
       "tovix-setup: --set: circle_name_input=x: normal, extra, no-use のどれかです\n" + NOTHING},
      {"every rule of a value",
       SETUP_PATH,
       {"--set", "category_input=maybe", "f6=18", "ems_pages=1000", "data_dir=" + x80,
        "temp_dir=" + y79, "nosuch=1", "foo", "f6=2"},
       {},
       255,
       "tovix-setup: --set: category_input=maybe: yes か no です\n"
       "tovix-setup: --set: f6=18: 機能番号は1から17までの整数です\n"
       "tovix-setup: --set: ems_pages=1000: -99から999までの整数です\n"
       "tovix-setup: --set: data_dir=" +
           x80 +
           ": 長すぎます(79バイトまで)\n"
           "tovix-setup: --set: temp_dir=" +
           y79 +
           ": 長すぎます(末尾の\\を含めて79バイトまで)\n"
           "tovix-setup: --set: nosuch=1: そのような設定はありません\n"
           "tovix-setup: --set: foo: 名前=値 の形ではありません\n"
           "tovix-setup: --set: f6=2: 同じ設定が2度指定されています\n" +
           NOTHING},
      MessageCase{"a control character",
                  SETUP_PATH,
                  {"--set", "data_dir=a b", "temp_dir=a\x7f"},
                  {},
                  255,
                  "tovix-setup: --set: temp_dir=a\x7f: 制御文字は使えません\n" + NOTHING}
          .shown_as("tovix-setup: --set: temp_dir=a?: 制御文字は使えません\n" + NOTHING),
      {"a character Shift-JIS lacks",
       SETUP_PATH,
       {"--set", "data_dir=\xe2\x82\xac"},
       {},
       255,
       ""},  // the bytes differ by locale: see shift_jis_lacks below
      // tovix-setup: answer files
      MessageCase{"a zero byte",
                  SETUP_PATH,
                  {"--answers", "zero.txt"},
                  answer_files,
                  255,
                  std::string("tovix-setup: zero.txt:1: data_dir=a") + '\0' +
                      "b: 0のバイトは使えません\n" + NOTHING}
          .shown_as("tovix-setup: zero.txt:1: data_dir=a?b: 0のバイトは使えません\n" + NOTHING),
      {"a long line",
       SETUP_PATH,
       {"--answers", "long.txt"},
       answer_files,
       255,
       "tovix-setup: long.txt:1: " + std::string(128, 'x') + "...: 4096バイトより長い行です\n" +
           NOTHING},
      {"a large file",
       SETUP_PATH,
       {"--answers", "large.txt"},
       answer_files,
       255,
       "tovix-setup: large.txt: 1MiB(1048576バイト)より大きいファイルです\n" + NOTHING},
      MessageCase{"memory for an answer file",
                  SETUP_PATH,
                  {"--answers", "comments.txt"},
                  answer_files,
                  255,
                  NO_MEMORY}
          .under_a_memory_limit(),
      // tovix-setup: the file
      {"no file to show",
       SETUP_PATH,
       {"--show"},
       {},
       0,
       "tovix-setup: tovix.iniがありません。--defaults で書かれる値です。\n"},
      {"a file of 201 bytes",
       SETUP_PATH,
       {"--show"},
       [](const TempDir& dir) { dir.write("tovix.ini", std::string(201, '\0')); },
       255,
       "tovix-setup: tovix.ini: 200バイトではありません(201バイト)\n"},
      {"values no save writes",
       SETUP_PATH,
       {"--show"},
       odd_settings,
       0,
       "tovix-setup: 警告: tovix.ini: ems_pages=2000 は保存では書かれない値です。\n"
       "tovix-setup: 警告: tovix.ini: オフセット0の語が7です(保存では9)。\n"},
      {"values no save writes, for --edit",
       SETUP_PATH,
       {"--edit"},
       odd_settings,
       255,
       "tovix-setup: 警告: tovix.ini: ems_pages=2000 "
       "は保存では書かれない値です。既定値を示します。\n"
       "tovix-setup: 警告: tovix.ini: オフセット0の語が7です(保存では9)。\n"},
      {"a file that cannot be written",
       SETUP_PATH,
       {"--defaults"},
       [](const TempDir& dir) { std::filesystem::create_directory(dir.file("tovix.ini")); },
       255,
       "iniファイルがオープンできません\ntovix-setup: tovix.ini: Is a directory\n"},
      // tovix-setup: the command line
      {"an unknown setting to get",
       SETUP_PATH,
       {"--get", "nosuch"},
       {},
       255,
       "tovix-setup: --get: nosuch: そのような設定はありません\n"},
      {"an unknown option",
       SETUP_PATH,
       {"--nosuch"},
       {},
       255,
       "tovix-setup: そのようなオプションはありません: --nosuch\n" + SEE_HELP},
      {"an option without its argument",
       SETUP_PATH,
       {"--answers"},
       {},
       255,
       "tovix-setup: --answers の後に引数が要ります\n" + SEE_HELP},
      {"an option twice",
       SETUP_PATH,
       {"--show", "--show"},
       {},
       255,
       "tovix-setup: --show が2度指定されています\n" + SEE_HELP},
      {"--json alone",
       SETUP_PATH,
       {"--json"},
       {},
       255,
       "tovix-setup: --json は --show と一緒に使います\n" + SEE_HELP},
      {"options that do not go together",
       SETUP_PATH,
       {"--show", "--set", "f6=1"},
       {},
       255,
       "tovix-setup: --show と --set は一緒に使えません\n" + SEE_HELP},
      // tqvtotal's data modes
      {"--csv without a file",
       TQVTOTAL_PATH,
       {"--csv"},
       {},
       255,
       "tqvファイルがありません。\n" + USAGE},
      {"--json of a file that is not there",
       TQVTOTAL_PATH,
       {"--json", "missing"},
       {},
       255,
       "tqvファイルがありません。\nmissing.tqv: No such file or directory\n" + USAGE},
      {"--html of a file of another revision",
       TQVTOTAL_PATH,
       {"--html", "bad"},
       catalogues,
       255,
       "tqvファイルのリビジョンが違います。\n" + USAGE},
      {"--csv past a limit of the table",
       TQVTOTAL_PATH,
       {"--csv", "first", "years", "first"},
       catalogues,
       255,
       NO_MEMORY + "years.tqv: more than 399 years\n" + USAGE},
      MessageCase{"memory for --csv",
                  TQVTOTAL_PATH,
                  {"--csv", "--jobs=1", "months"},
                  catalogues,
                  255,
                  NO_MEMORY + USAGE}
          .under_a_memory_limit(),
      MessageCase{"memory for --json",
                  TQVTOTAL_PATH,
                  {"--json", "--jobs=1", "months"},
                  catalogues,
                  255,
                  NO_MEMORY + USAGE}
          .under_a_memory_limit(),
      MessageCase{"memory for --html",
                  TQVTOTAL_PATH,
                  {"--html", "--jobs=1", "months"},
                  catalogues,
                  255,
                  NO_MEMORY + USAGE}
          .under_a_memory_limit(),
  };
}

// A character Shift-JIS lacks is a message in every locale but the
// Shift-JIS one, which cannot even hold it.
const std::string SHIFT_JIS_LACKS =
    "tovix-setup: --set: data_dir=\xe2\x82\xac: Shift-JISで表せない文字は使えません\n" + NOTHING;

// Text in the locale's set, from UTF-8 (Shift-JIS as code page 932, where
// the backslash is 0x5C, as the programs write it).
std::string in_set(const TestLocale& locale, const std::string& utf8) {
  return platform::iconv_text::convert("UTF-8", locale.charset, utf8, "?").text;
}

std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

struct Ended {
  int status;
  std::string err;  // on a terminal: all that came to it
};

class MessageEncodings : public ::testing::Test {
 protected:
  // The run in the locale, standard error into a pipe or on a terminal;
  // limit_kib 0 for none.
  // Without want_output only the status is waited for.
  Ended run(const MessageCase& c, const TestLocale& locale, bool on_terminal, long limit_kib,
            bool want_output = true) {
    std::vector<std::string> args = c.args;
    std::string program = c.program;
    if (limit_kib > 0) {
      args.insert(args.begin(), {"--as=" + std::to_string(limit_kib * KIB), "--", program});
      program = PRLIMIT;
    }
    if (on_terminal) {
      test_support::PtyOptions o;
      o.program = program;
      o.args = args;
      o.working_dir = dir_.path();
      o.env = test_support::locale_env(locale);
      o.env.push_back("TERM=xterm");
      o.stdin_file = "/dev/null";
      o.stdout_file = out_.file("out");  // the data, which nobody reads here, aside
      test_support::PtySession session(o);
      const int status = session.wait_exit_code(WAIT_MS);
      if (want_output) session.read_for(50);
      return {status, session.output()};
    }
    test_support::ProcessOptions o;
    o.args = args;
    o.working_dir = dir_.path();
    o.env = test_support::locale_env(locale);
    const test_support::ProcessResult result = test_support::run_process(program, o);
    return {result.exit_status, result.err};
  }

  // The highest limit, to 64 KiB, at which the run does not end with 0,
  // between one it cannot start in and one it ends well in.
  long failing_limit(const MessageCase& c, const TestLocale& locale, bool on_terminal) {
    long low = 4 * KIB, high = 32 * KIB;  // in KiB
    if (run(c, locale, on_terminal, high, false).status != 0) return 0;
    while (high - low > 64) {
      const long middle = (low + high) / 2;
      (run(c, locale, on_terminal, middle, false).status == 0 ? high : low) = middle;
    }
    return low;
  }

  void check_cases(bool memory);

  TempDir dir_;
  TempDir out_;
};

// Runs each case (the memory ones or the others) in each locale, into a
// pipe and on a terminal, and compares standard error with its text in the
// locale's set.
void MessageEncodings::check_cases(bool memory) {
  for (LocaleKind kind : {LocaleKind::UTF8, LocaleKind::C, LocaleKind::SHIFT_JIS}) {
    const TestLocale locale = test_support::test_locale(kind);
    ASSERT_FALSE(locale.name.empty()) << locale.label;
    for (const MessageCase& c : cases()) {
      if (c.memory != memory) continue;
      std::string err = c.err;
      if (err.empty()) {
        if (kind == LocaleKind::SHIFT_JIS) continue;  // no such text in this locale
        err = SHIFT_JIS_LACKS;
      }
      for (bool on_terminal : {false, true}) {
        SCOPED_TRACE(std::string(locale.label) + (on_terminal ? " on a terminal: " : ": ") +
                     c.label);
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
          std::filesystem::remove_all(entry.path());
        if (c.prepare) c.prepare(dir_);
        long limit = 0;
        if (c.memory) {
          limit = failing_limit(c, locale, on_terminal);
          ASSERT_GT(limit, 0) << "no limit lets the run end well";
        }
        const Ended ended = run(c, locale, on_terminal, limit);
        EXPECT_EQ(ended.status, c.status) << ended.err;
        const std::string expected =
            in_set(locale, on_terminal && !c.shown.empty() ? c.shown : err);
        if (on_terminal) {
          EXPECT_NE(ended.err.find(with_crlf(expected)), std::string::npos)
              << "limit " << limit << " KiB\n"
              << ended.err;
        } else {
          EXPECT_EQ(ended.err, expected) << "limit " << limit << " KiB";
        }
      }
    }
  }
}

TEST_F(MessageEncodings, every_message_is_in_the_locale_s_encoding_redirected_and_on_a_terminal) {
  SKIP_WITHOUT_JAPANESE_LOCALES();
  check_cases(false);
}

TEST_F(MessageEncodings, the_memory_message_is_in_the_locale_s_encoding_as_the_others) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer reserves more address space than any limit here";
#endif
  SKIP_WITHOUT_JAPANESE_LOCALES();
  if (::access(PRLIMIT, X_OK) != 0) GTEST_SKIP() << "needs prlimit";
  check_cases(true);
}

}  // namespace
