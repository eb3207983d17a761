// A keyboard break that arrives together with the end of the input at one of
// setup's directory questions: the break wins, before the next question is
// written. The window is made to happen every time by a tracer that sends
// SIGINT as the read that takes the Ctrl-D (the end of the input at a line)
// is entered, so that it arrives just as that read returns.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace {

using test_support::PtyOptions;
using test_support::PtySession;

constexpr int WAIT_MS = 10000;
constexpr const char* STRACE = "/usr/bin/strace";

// The temporary-directory question and the question after it.
const char* const Q12 = "テンポラリディレクトリを指定してください  : ";
const char* const Q13 = "シンプルモードにしますか?  <y/No> : ";

// setup under strace with the given options, on a terminal of its own.
PtyOptions traced_setup(const std::string& dir, std::vector<std::string> strace_options) {
  PtyOptions o;
  o.program = STRACE;
  o.args = {"-qq"};
  o.args.insert(o.args.end(), strace_options.begin(), strace_options.end());
  o.args.push_back(SETUP_PATH);
  o.working_dir = dir;
  o.env = {"LC_ALL=C.UTF-8", "LANG=C.UTF-8", "TERM=xterm"};
  // A sanitizer's leak check cannot work under a tracer.
  const char* asan = std::getenv("ASAN_OPTIONS");
  o.env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                  "detect_leaks=0");
  return o;
}

// Waits until the terminal is in the wanted mode (raw: no line editing, no
// signal keys; else a line edited by setup: no line editing by the terminal,
// its signal keys on).
bool wait_mode(PtySession& s, bool raw) {
  for (int waited = 0; waited < WAIT_MS; ++waited) {
    auto modes = s.modes();
    if (modes && (modes->c_lflag & (ICANON | ISIG)) == (raw ? 0 : ISIG)) return true;
    usleep(1000);
  }
  return false;
}

// Answers the eleven key questions with RET, each once it is read in raw
// mode (one read each), then Ctrl-D at the temporary-directory question,
// typed once setup edits the line (so it is the end of the input there).
::testing::AssertionResult reach_the_directory_question_and_end_the_input(PtySession& s) {
  for (int question = 1; question <= 11; ++question) {
    if (!s.read_until("> : ", WAIT_MS))
      return ::testing::AssertionFailure() << "no question " << question;
    if (!wait_mode(s, true) || !s.write("\r"))
      return ::testing::AssertionFailure() << "question " << question;
  }
  if (!s.read_until(Q12, WAIT_MS)) return ::testing::AssertionFailure() << "no directory question";
  if (!wait_mode(s, false) || !s.write("\x04"))
    return ::testing::AssertionFailure() << "no line read";
  return ::testing::AssertionSuccess();
}

TEST(SetupBreak, a_break_with_the_end_of_the_input_at_a_directory_question_ends_the_run_first) {
  if (!test_support::strace_works())
    GTEST_SKIP() << "strace is not installed or may not trace here";
  test_support::TempDir dir;
  // A run without the break: which read (strace counts every read) takes the Ctrl-D.
  const std::string log = dir.path() + "/trace";
  int end_read = 0;
  {
    PtySession s(traced_setup(dir.path(), {"-o", log, "-e", "trace=read"}));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(reach_the_directory_question_and_end_the_input(s)) << s.output();
    ASSERT_TRUE(s.read_until(Q13, WAIT_MS))
        << "the end of the input is an empty answer: " << s.unread();
    std::ifstream in(log);
    int reads = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("read(", 0) != 0) continue;
      ++reads;
      if (line.rfind("read(0, \"\\4\", ", 0) == 0) {
        end_read = reads;
        break;
      }
    }
  }
  ASSERT_NE(end_read, 0) << "no read took the Ctrl-D alone";
  std::remove(log.c_str());

  PtySession s(traced_setup(
      dir.path(),
      {"-o", "/dev/null", "-e", "inject=read:signal=SIGINT:when=" + std::to_string(end_read)}));
  ASSERT_TRUE(reach_the_directory_question_and_end_the_input(s)) << s.output();
  EXPECT_TRUE(s.read_until("User Break !!", WAIT_MS)) << s.unread();
  auto status = s.wait_exit(WAIT_MS);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 255);
  EXPECT_EQ(s.output().find(Q13), std::string::npos) << "the next question came before the break";
}

}  // namespace
