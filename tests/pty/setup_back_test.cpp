// setup on a pseudo-terminal of its own: ↑ goes back to the question asked
// before with the answer given there offered again (a directory's text on
// the line ready to edit), the questions asked by condition following the
// answers then given; --edit offers the file's values; a value shown on the
// terminal has its control bytes masked.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace {

using test_support::PtyOptions;
using test_support::PtySession;

constexpr int WAIT_MS = 5000;
const std::string UP = "\x1b[A";

class SetupGoingBack : public ::testing::Test {
 protected:
  PtyOptions options(std::vector<std::string> args = {}) const {
    PtyOptions o;
    o.program = SETUP_PATH;
    o.args = std::move(args);
    o.working_dir = temp_.path();
    o.env = {"LC_ALL=C.UTF-8", "LANG=C.UTF-8", "TERM=xterm"};
    return o;
  }
  // Waits for the question, then for the program to read keys (raw) or a
  // line, and types.
  static ::testing::AssertionResult at(PtySession& session, const std::string& question,
                                       const std::string& keys, bool raw = true) {
    if (!session.read_until(question, WAIT_MS)) {
      return ::testing::AssertionFailure() << "no " << question << " in:\n" << session.unread();
    }
    if (!session.wait_reading(raw, WAIT_MS)) return ::testing::AssertionFailure() << "no read";
    if (!session.write(keys)) return ::testing::AssertionFailure() << "cannot type";
    return ::testing::AssertionSuccess();
  }
  static int exit_status(PtySession& session) { return session.wait_exit_code(WAIT_MS); }
  std::string file() const { return temp_.read("tovix.ini"); }
  test_support::TempDir temp_;
};

const std::string Q1 = "サークル名の自動入力方法は?";
const std::string Q9 = "EMSを使用しますか?";
const std::string Q10 = "(0=MAX)";
const std::string Q11 = "テンポラリファイルを使用しますか?";
const std::string Q12 = "テンポラリディレクトリを指定してください  : ";
const std::string Q13 = "画面をシンプルモードにしますか?";
const std::string Q14 = "デフォルトデータディレクトリを指定してください  : ";
const std::string F6 = "F6の機能番号を入力して下さい";

TEST_F(SetupGoingBack, up_offers_the_answer_given_and_follows_the_answers_then_given) {
  PtySession session(options());
  ASSERT_TRUE(session.started());
  // At the first question there is nothing to go back to.
  ASSERT_TRUE(at(session, Q1 + "  <o/Extra/n> : ", UP + "n"));
  ASSERT_TRUE(at(session, "カテゴリの自動入力をしますか?  <Yes/n> : ", UP));
  // Back at the first question, its answer NO USE is the default now.
  ASSERT_TRUE(at(session, Q1 + "  <o/e/NO> : ", "\r"));
  EXPECT_TRUE(session.read_until("NO USE\r\n", WAIT_MS)) << session.unread();
  for (int question = 2; question <= 9; ++question) {
    ASSERT_TRUE(at(session, "<", "\r")) << question;
  }
  ASSERT_TRUE(at(session, Q10 + "  <0> : ", "42\r"));
  ASSERT_TRUE(at(session, Q11 + "  <Yes/n> : ", UP));
  ASSERT_TRUE(at(session, Q10 + "  <42> : ", UP));
  // EMS answered no now: question 10 is no longer asked, and its field keeps
  // the value it had at the start.
  ASSERT_TRUE(at(session, Q9 + "  <Yes/n> : ", "n"));
  ASSERT_TRUE(at(session, Q11 + "  <Yes/n> : ", "n"));
  // Back over question 12, which its answer no leaves out.
  ASSERT_TRUE(at(session, Q13 + "  <y/No> : ", UP));
  ASSERT_TRUE(at(session, Q11 + "  <y/No> : ", "y"));
  ASSERT_TRUE(at(session, Q12, "T:\\X\r", false));
  ASSERT_TRUE(at(session, Q13 + "  <y/No> : ", UP));
  // The directory given stands on the line, ready to edit.
  ASSERT_TRUE(at(session, Q12 + "T:\\X", "Y\r", false));
  ASSERT_TRUE(at(session, Q13 + "  <y/No> : ", "\r"));
  ASSERT_TRUE(at(session, Q14, "D\r", false));
  ASSERT_TRUE(at(session, F6 + "  <1/?(help)> : ", "3" + UP));
  ASSERT_TRUE(at(session, Q14 + "D",
                 "\x15"
                 "E\r",
                 false));
  ASSERT_TRUE(at(session, F6 + "  <1/?(help)> : ", "3\r"));
  for (const char* hint :
       {"<6/?(help)> : ", "<10/?(help)> : ", "<14/?(help)> : ", "<17/?(help)> : "}) {
    ASSERT_TRUE(at(session, hint, "\r"));
  }
  ASSERT_TRUE(at(session, "以上をSAVEしてよいですか  <y/No> : ", "y"));
  EXPECT_EQ(exit_status(session), 0) << session.unread();
  EXPECT_EQ(test_support::occurrences(session.output(), Q1), 2u);
  EXPECT_EQ(test_support::occurrences(session.output(), Q10), 2u);

  const std::string image = file();
  ASSERT_EQ(image.size(), 200u);
  EXPECT_EQ(image.substr(2, 2), std::string("\2\0", 2));       // NO USE
  EXPECT_EQ(image.substr(32, 4), std::string("\2\0\0\0", 4));  // EMS no, pages back to 0
  EXPECT_EQ(image.substr(16, 2), std::string("\1\0", 2));      // temporary files yes
  EXPECT_EQ(image.substr(120, 7), std::string("T:\\XY\\\0", 7));
  EXPECT_EQ(image.substr(40, 2), std::string("E\0", 2));
  EXPECT_EQ(image.substr(20, 2), std::string("\2\0", 2));  // F6 function 3
}

TEST_F(SetupGoingBack, edit_offers_the_files_values_and_its_directories_on_the_line) {
  PtySession make(options({"--set", "circle_name_input=normal", "use_ems=no", "temp_dir=T:\\",
                           "data_dir=D:\\データ", "f9=2"}));
  ASSERT_EQ(exit_status(make), 0) << make.unread();
  const std::string before = file();
  ASSERT_EQ(before.size(), 200u);

  PtySession session(options({"--edit"}));
  ASSERT_TRUE(at(session, Q1 + "  <Normal/e/n> : ", "\r"));
  for (int question = 2; question <= 8; ++question) ASSERT_TRUE(at(session, "<", "\r")) << question;
  ASSERT_TRUE(at(session, Q9 + "  <y/No> : ", "\r"));
  ASSERT_TRUE(at(session, Q11 + "  <Yes/n> : ", "\r"));
  ASSERT_TRUE(at(session, Q12 + "T:\\", "\r", false));
  ASSERT_TRUE(at(session, Q13 + "  <y/No> : ", "\r"));
  ASSERT_TRUE(at(session, Q14 + "D:\\データ",
                 "\x7f\x7f\x7f"
                 "ATA\r",
                 false));
  for (const char* hint : {"<1/?(help)> : ", "<6/?(help)> : ", "<10/?(help)> : ", "<2/?(help)> : ",
                           "<17/?(help)> : "}) {
    ASSERT_TRUE(at(session, hint, "\r"));
  }
  ASSERT_TRUE(at(session, "以上をSAVEしてよいですか  <y/No> : ", "y"));
  EXPECT_EQ(exit_status(session), 0) << session.unread();
  std::string want = before;
  want.replace(40, 80, std::string("D:\\ATA") + std::string(74, '\0'));
  EXPECT_EQ(file(), want);
}

TEST_F(SetupGoingBack, edit_writes_nothing_over_a_file_another_run_changed_meanwhile) {
  PtySession make(options({"--defaults"}));
  ASSERT_EQ(exit_status(make), 0) << make.unread();
  PtySession session(options({"--edit"}));
  ASSERT_TRUE(at(session, Q1, "\r"));
  // While the questions are asked, another run changes one setting.
  PtySession other(options({"--set", "f10=5"}));
  ASSERT_EQ(exit_status(other), 0) << other.unread();
  const std::string changed = file();
  for (int question = 2; question <= 8; ++question) ASSERT_TRUE(at(session, "<", "\r")) << question;
  ASSERT_TRUE(at(session, Q9, "\r"));   // EMS: yes
  ASSERT_TRUE(at(session, Q10, "\r"));  // all its pages
  ASSERT_TRUE(at(session, "テンポラリファイルを使用しますか?", "\r"));
  ASSERT_TRUE(at(session, "テンポラリディレクトリを指定してください", "\r", false));
  ASSERT_TRUE(at(session, "シンプルモードにしますか?", "\r"));
  ASSERT_TRUE(at(session, "デフォルトデータディレクトリを指定してください", "\r", false));
  for (int key = 6; key <= 10; ++key) ASSERT_TRUE(at(session, "/?(help)> : ", "\r")) << key;
  ASSERT_TRUE(at(session, "以上をSAVEしてよいですか  <y/No> : ", "y"));
  EXPECT_EQ(exit_status(session), 255);
  EXPECT_NE(session.output().find("何も書き込みませんでした"), std::string::npos)
      << session.output();
  EXPECT_EQ(file(), changed) << "the other run's change stays";
}

TEST_F(SetupGoingBack, values_shown_on_a_terminal_have_their_control_bytes_masked) {
  // No save writes such a directory (--set refuses it); a file may hold one.
  PtySession make(options({"--defaults"}));
  ASSERT_EQ(exit_status(make), 0) << make.unread();
  std::string image = file();
  const std::string odd = "A\x1b[2Jb\tc";
  image.replace(40, odd.size(), odd);
  temp_.write("tovix.ini", image);
  PtySession get(options({"--get", "data_dir"}));
  EXPECT_EQ(exit_status(get), 0);
  get.read_for(100);
  // The warning about the value and the value itself, both masked.
  EXPECT_TRUE(get.output().ends_with("\nA?[2Jb?c\r\n")) << get.output();
  EXPECT_NE(get.output().find("data_dir=A?[2Jb?c "), std::string::npos) << get.output();
  EXPECT_EQ(get.output().find('\x1b'), std::string::npos);
}

}  // namespace
