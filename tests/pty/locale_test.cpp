// Both programs on a pseudo-terminal in each kind of locale (UTF-8, C, a
// Shift-JIS and an EUC-JP one): the year table as a terminal of that set
// shows it, column for column; typed text in that set; and hostile file
// names and typed control bytes, none of which reaches the terminal as a
// control sequence.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/iconv_text.h"
#include "support/catalogue_file.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"
#include "support/terminal_grid.h"
#include "support/test_locales.h"

namespace {

using test_support::LocaleKind;
using test_support::PtyOptions;
using test_support::PtySession;
using test_support::TestLocale;

constexpr int WAIT_MS = 10000;

// Books in 2023 and 2024 and one without a date.
const std::vector<test_support::Book> BOOKS = {
    {1000, 20230301}, {1500, 20230515}, {400, 20241101}, {300, 20241224}, {700, 0},
};

using test_support::read_file;

// Text in the locale's set, from UTF-8.
std::string in_set(const TestLocale& locale, const std::string& utf8) {
  return platform::iconv_text::convert("UTF-8", locale.charset, utf8, "?").text;
}

int exit_code(PtySession& session) { return session.wait_exit_code(WAIT_MS); }

class Locales : public ::testing::Test {
 protected:
  PtyOptions totalizer(const TestLocale& locale, std::vector<std::string> args) const {
    PtyOptions o;
    o.program = TQVTOTAL_PATH;
    o.args = std::move(args);
    o.working_dir = dir_.path();
    o.env = test_support::locale_env(locale);
    o.env.push_back("TERM=xterm");
    // Wide: every box character is one two-column glyph, as on a Japanese terminal.
    o.env.push_back("TOVIX_AMBIGUOUS_WIDTH=wide");
    return o;
  }
  // The rows of the first year table as a terminal of the locale's set shows them.
  std::vector<std::string> first_table(const TestLocale& locale, PtySession& session) const {
    EXPECT_TRUE(session.read_until("[ESC/RET]", WAIT_MS)) << session.output();
    session.read_for(100);
    test_support::TerminalGrid grid(25, 80, locale.charset, true);
    grid.apply(session.output());
    EXPECT_EQ(grid.bad_bytes(), 0) << locale.label;
    std::vector<std::string> rows;
    for (int line = 1; line <= 25; ++line) rows.push_back(grid.row(line));
    return rows;
  }

  test_support::TempDir dir_;
};

TEST_F(Locales, the_year_table_lines_up_in_every_locale_kind) {
  SKIP_WITHOUT_JAPANESE_LOCALES();
  std::ofstream(dir_.path() + "/books.tqv", std::ios::binary) << test_support::catalogue(BOOKS);
  std::vector<std::string> reference;
  for (const TestLocale& locale : test_support::test_locales()) {
    SCOPED_TRACE(locale.label);
    ASSERT_FALSE(locale.name.empty()) << "no locale, and localedef could not make one";
    PtySession session(totalizer(locale, {"books.tqv"}));
    ASSERT_TRUE(session.started());
    std::vector<std::string> rows = first_table(locale, session);
    ASSERT_TRUE(session.write("q"));
    EXPECT_EQ(exit_code(session), 0);
    if (reference.empty()) {
      reference = rows;  // the UTF-8 terminal's
      EXPECT_NE(reference[1].find("┏"), std::string::npos) << reference[1];
      continue;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      std::string expected = reference[i];
      // Shift-JIS and EUC-JP have no ┈: its nearest row-8 line stands in.
      // EUC-JP shows ～ in its JIS form 〜.
      auto replace_all = [&](const std::string& from, const std::string& to) {
        for (size_t at; (at = expected.find(from)) != std::string::npos;)
          expected.replace(at, from.size(), to);
      };
      if (locale.kind == LocaleKind::SHIFT_JIS || locale.kind == LocaleKind::EUC_JP)
        replace_all("┈", "─");
      if (locale.kind == LocaleKind::EUC_JP) replace_all("～", "〜");
      EXPECT_EQ(rows[i], expected) << "row " << i + 1;
    }
  }
}

// あ then ↑: one character and one key in every locale, so ↑ is not lost.
TEST_F(Locales, a_typed_character_is_one_key_in_every_locale_kind) {
  SKIP_WITHOUT_JAPANESE_LOCALES();
  std::ofstream(dir_.path() + "/books.tqv", std::ios::binary) << test_support::catalogue(BOOKS);
  for (const TestLocale& locale : test_support::test_locales()) {
    SCOPED_TRACE(locale.label);
    ASSERT_FALSE(locale.name.empty());
    PtySession session(totalizer(locale, {"books.tqv"}));
    ASSERT_TRUE(session.read_until("[ESC/RET]", WAIT_MS)) << session.output();
    // あ and ↑ come as one burst, as a quick typist sends them.
    for (const std::string& key : {in_set(locale, "あ") + "\x1b[A", std::string("p")}) {
      ASSERT_TRUE(session.wait_reading(true, WAIT_MS));
      ASSERT_TRUE(session.write(key));
      session.read_for(200);
    }
    for (int waited = 0; waited < WAIT_MS && !std::filesystem::exists(dir_.path() + "/2023.tbl");
         waited += 20) {
      session.read_for(20);
    }
    EXPECT_TRUE(std::filesystem::exists(dir_.path() + "/2023.tbl")) << session.output();
    ASSERT_TRUE(session.write("q"));
    EXPECT_EQ(exit_code(session), 0);
    std::filesystem::remove(dir_.path() + "/2023.tbl");
  }
}

// Answers every question of setup with its default, but question 14 (the
// data directory), which gets `line`, and question 20, which gets `last`.
void answer_setup(PtySession& s, const std::string& line, const std::string& last) {
  for (int number = 1; number <= 20; ++number) {
    const bool is_line = number == 12 || number == 14;
    ASSERT_TRUE(s.read_until(is_line ? "  : " : "> : ", WAIT_MS))
        << "no question " << number << ":\n"
        << s.unread();
    ASSERT_TRUE(s.wait_reading(!is_line, WAIT_MS)) << "question " << number << " not read";
    ASSERT_TRUE(s.write(number == 20 ? last : number == 14 ? line : is_line ? "\n" : "\r"));
  }
}

// C:\一時〜 typed in the locale's set is stored as Shift-JIS, the JIS form
// of 〜 too; the dialogue reads as text of that set.
TEST_F(Locales, setup_stores_typed_text_as_shift_jis_in_every_locale_kind) {
  SKIP_WITHOUT_JAPANESE_LOCALES();
  for (const TestLocale& locale : test_support::test_locales()) {
    SCOPED_TRACE(locale.label);
    ASSERT_FALSE(locale.name.empty());
    test_support::TempDir dir;
    PtyOptions o;
    o.program = SETUP_PATH;
    o.working_dir = dir.path();
    o.env = test_support::locale_env(locale);
    o.env.push_back("TERM=xterm");
    PtySession session(o);
    ASSERT_TRUE(session.started());
    answer_setup(session, in_set(locale, "C:\\一時〜") + "\n", "y");
    EXPECT_EQ(exit_code(session), 0) << session.output();
    EXPECT_EQ(read_file(dir.path() + "/tovix.ini").substr(40, 9),
              std::string("C:\\\x88\xea\x8e\x9e\x81\x60\0", 9));
    platform::iconv_text::Converted shown =
        platform::iconv_text::convert(locale.charset, "UTF-8", session.output(), "?");
    EXPECT_TRUE(shown.complete);
    EXPECT_NE(shown.text.find("以上をSAVEしてよいですか  <y/No> : "), std::string::npos)
        << shown.text;
  }
}

// In the C locale the terminal is UTF-8 both ways: an emoji is refused as
// under C.UTF-8.
TEST_F(Locales, the_c_locale_refuses_what_shift_jis_cannot_hold) {
  PtyOptions o;
  o.program = SETUP_PATH;
  o.working_dir = dir_.path();
  o.env = {"LC_ALL=C", "LANG=C", "TERM=xterm"};
  PtySession session(o);
  for (int number = 1; number <= 13; ++number) {
    const bool is_line = number == 12;
    ASSERT_TRUE(session.read_until(is_line ? "  : " : "> : ", WAIT_MS)) << session.unread();
    ASSERT_TRUE(session.wait_reading(!is_line, WAIT_MS));
    ASSERT_TRUE(session.write(is_line ? "\n" : "\r"));
  }
  ASSERT_TRUE(session.read_until("  : ", WAIT_MS));
  ASSERT_TRUE(session.wait_reading(false, WAIT_MS));
  ASSERT_TRUE(session.write("D:\\\xf0\x9f\x98\x80\n"));
  EXPECT_TRUE(session.read_until("Shift-JISで表せない文字は使えません。", WAIT_MS))
      << session.unread();
  session.send_signal(SIGTERM);
  exit_code(session);
}

// ---- hostile names and typed control bytes ----

// Names that would drive a terminal: title (OSC), hidden text, erased and
// moved lines, a cleared screen, a false line, a carriage return, DEL and an
// ESC at the very end.
const std::vector<std::string> HOSTILE = {
    "a\x1b]0;owned\a\x1b[8m.tqv",
    "b\x1b[2K\x1b[1A.tqv",
    "c\x1b[2J.tqv",
    "d\nfake line.tqv",
    "e\rX.tqv",
    "f\x7f.tqv",
    "g.t\x1b",
};

std::string masked(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

// What the program wrote before its first escape sequence (the display's).
std::string before_first_escape(const std::string& output) {
  return output.substr(0, output.find('\x1b'));
}

TEST_F(Locales, hostile_names_reach_the_terminal_without_their_controls) {
  for (const std::string& name : HOSTILE) {
    std::ofstream(dir_.path() + "/" + name, std::ios::binary) << test_support::catalogue(BOOKS);
  }
  const TestLocale utf8 = test_support::test_locale(LocaleKind::UTF8);
  struct Run {
    const char* label;
    std::vector<std::string> args;
  };
  const Run runs[] = {{"names as the shell's glob gives them", HOSTILE},
                      {"the program's own wildcards", {"*.tqv", "g.t*"}}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.label);
    PtyOptions o = totalizer(utf8, run.args);
    PtySession session(o);
    ASSERT_TRUE(session.read_until("[ESC/RET]", WAIT_MS)) << session.output();
    // Every progress line came whole before the display's first sequence.
    const std::string lines = before_first_escape(session.output());
    for (const std::string& name : HOSTILE) {
      EXPECT_NE(lines.find("[" + masked(name)), std::string::npos) << masked(name) << "\n" << lines;
    }
    EXPECT_EQ(lines.find('\a'), std::string::npos);
    EXPECT_EQ(lines.find('\x7f'), std::string::npos);
    EXPECT_EQ(lines.find("\nfake line"), std::string::npos);
    EXPECT_EQ(session.output().find("\x1b]"), std::string::npos);
    EXPECT_EQ(session.output().find("\x1b[8m"), std::string::npos);
    ASSERT_TRUE(session.write("q"));
    EXPECT_EQ(exit_code(session), 0);
  }
  // A name that fails to open: the progress line and the message on standard
  // error, no sequence of its own.
  PtySession failing(totalizer(utf8, {"x\x1b]0;owned\a\x1b[8m\x1b[2J.tqv"}));
  EXPECT_EQ(exit_code(failing), 255);
  failing.read_for(100);
  EXPECT_EQ(failing.output().find('\x1b'), std::string::npos) << failing.output();
  EXPECT_NE(failing.output().find("[x?]0;owned??[8m?[2J.tqv]"), std::string::npos)
      << failing.output();
  EXPECT_NE(failing.output().find("tqvファイルがありません。"), std::string::npos)
      << failing.output();
  // Redirected, standard output keeps the name's bytes.
  PtyOptions redirected = totalizer(utf8, {"x\x1b]0;owned\a\x1b[8m\x1b[2J.tqv"});
  redirected.stdout_file = dir_.path() + "/out.txt";
  PtySession to_file(redirected);
  EXPECT_EQ(exit_code(to_file), 255);
  EXPECT_NE(read_file(redirected.stdout_file).find("[x\x1b]0;owned\a\x1b[8m\x1b[2J.tqv]"),
            std::string::npos)
      << read_file(redirected.stdout_file);
}

// Names and values in setup's messages on a terminal of a UTF-8 and of a
// Shift-JIS locale: an answer file named with a title sequence and a bell,
// a value with a byte that is no character, an option with a clear. Each
// shows its controls and stray bytes as "?"; a redirected standard error
// keeps every byte.
TEST_F(Locales, setup_masks_the_names_and_values_in_its_messages_on_a_terminal) {
  SKIP_WITHOUT_JAPANESE_LOCALES();
  const std::string answers = "ans\x1b]0;TITLE\a";
  const std::string shown_answers = "ans?]0;TITLE?";
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string answers_text;  // written into the answer file first; empty: none
    std::string expected;      // a part of the message, in UTF-8 with the masked bytes
    std::string redirected;    // a part of the message in a file
  };
  const Case cases[] = {
      {"an answer file that is not there",
       {"--answers", answers},
       "",
       "tovix-setup: --answers: " + shown_answers + ": No such file or directory\r\n",
       ": " + answers + ": "},
      {"a value with a stray byte in the answer file",
       {"--answers", answers},
       "ems_pages=7\ndata_dir=a\xff"
       "b\n",
       "tovix-setup: " + shown_answers +
           ":2: data_dir=a?b: Shift-JISで表せない文字は使えません\r\n",
       answers + ":2: data_dir=a\xff"
                 "b: "},
      {"a value with a stray byte and a bell in --set",
       {"--set",
        "data_dir=a\xff"
        "b\a"},
       "",
       "tovix-setup: --set: data_dir=a?b?: Shift-JISで表せない文字は使えません\r\n",
       "--set: data_dir=a\xff"
       "b\a: "},
      {"an option with a clear and a stray byte",
       {"--x\x1b[2J\xff"},
       "",
       "tovix-setup: そのようなオプションはありません: --x?[2J?\r\n",
       ": --x"},
  };
  for (LocaleKind kind : {LocaleKind::UTF8, LocaleKind::SHIFT_JIS}) {
    const TestLocale locale = test_support::test_locale(kind);
    ASSERT_FALSE(locale.name.empty());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(locale.label) + ": " + c.label);
      std::filesystem::remove(dir_.path() + "/" + answers);
      if (!c.answers_text.empty())
        test_support::write_file(dir_.path() + "/" + answers, c.answers_text);
      PtyOptions o;
      o.program = SETUP_PATH;
      o.args = c.args;
      o.working_dir = dir_.path();
      o.env = test_support::locale_env(locale);
      o.env.push_back("TERM=xterm");
      PtySession session(o);
      EXPECT_EQ(exit_code(session), 255);
      session.read_for(100);
      const std::string& out = session.output();
      EXPECT_NE(out.find(in_set(locale, c.expected)), std::string::npos) << out;
      EXPECT_EQ(out.find_first_of("\x1b\a\xff"), std::string::npos) << out;
      EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/tovix.ini"));
      // Redirected, the message holds the bytes as it always did.
      o.stderr_file = dir_.path() + "/err.txt";
      PtySession redirected(o);
      EXPECT_EQ(exit_code(redirected), 255);
      const std::string err = read_file(o.stderr_file);
      EXPECT_NE(err.find(c.redirected), std::string::npos) << err;
    }
  }
}

// A directory in tovix.ini with a clear and a byte that is no character:
// --get shows it and warns about it, both masked on a terminal; redirected,
// the value is the file's bytes.
TEST_F(Locales, setup_shows_a_stored_value_masked_on_a_terminal_in_every_locale_kind) {
  SKIP_WITHOUT_JAPANESE_LOCALES();
  for (const TestLocale& locale : test_support::test_locales()) {
    SCOPED_TRACE(locale.label);
    ASSERT_FALSE(locale.name.empty());
    PtyOptions o;
    o.program = SETUP_PATH;
    o.working_dir = dir_.path();
    o.env = test_support::locale_env(locale);
    o.env.push_back("TERM=xterm");
    o.args = {"--defaults"};
    {
      PtySession make(o);
      ASSERT_EQ(exit_code(make), 0);
    }
    std::string image = read_file(dir_.path() + "/tovix.ini");
    const std::string odd = "A\x1b[2J\xff\x91";
    image.replace(40, odd.size(), odd);
    test_support::write_file(dir_.path() + "/tovix.ini", image);
    o.args = {"--get", "data_dir"};
    PtySession get(o);
    EXPECT_EQ(exit_code(get), 0);
    get.read_for(100);
    EXPECT_EQ(get.output().find('\x1b'), std::string::npos) << get.output();
    EXPECT_EQ(get.output().find('\xff'), std::string::npos) << get.output();
    // In UTF-8 a stray Shift-JIS byte is U+FFFD, in the other sets "?".
    const std::string value = locale.kind == LocaleKind::UTF8 || locale.kind == LocaleKind::C
                                  ? "A?[2J\xef\xbf\xbd\xef\xbf\xbd"
                                  : "A?[2J??";
    EXPECT_TRUE(get.output().ends_with("\n" + value + "\r\n")) << get.output();
    EXPECT_NE(get.output().find("data_dir=" + value + " "), std::string::npos) << get.output();
    o.stdout_file = dir_.path() + "/out.txt";
    PtySession redirected(o);
    EXPECT_EQ(exit_code(redirected), 0);
    if (locale.kind == LocaleKind::SHIFT_JIS) {
      EXPECT_EQ(read_file(o.stdout_file), odd + "\n");
    }
    std::filesystem::remove(dir_.path() + "/tovix.ini");
  }
}

// Control bytes piped into setup, while the dialogue is on the terminal: the
// number entry drops them, so its echo holds none.
TEST_F(Locales, setup_echoes_no_typed_control_byte) {
  PtyOptions o;
  o.program = SETUP_PATH;
  o.working_dir = dir_.path();
  o.env = {"LC_ALL=C.UTF-8", "LANG=C.UTF-8", "TERM=xterm"};
  // Questions 1-9 RET, the EMS pages an OSC start, 11 no (no temporary
  // directory), 13 RET, 14 a line with a clear, the keys RET, 20 RET.
  o.stdin_bytes =
      std::string(9, '\r') + "\x1b]0\r" + "n\r" + "\x1b[2Jdata\n" + std::string(5, '\r') + "\r";
  PtySession session(o);
  EXPECT_EQ(exit_code(session), 255);
  session.read_for(100);
  const std::string& out = session.output();
  EXPECT_NE(out.find("<0> : ]0"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b]"), std::string::npos) << out;
  // The one clear is the program's own, at its start.
  EXPECT_EQ(out.find("\x1b[2J"), out.rfind("\x1b[2J")) << out;
}

}  // namespace
