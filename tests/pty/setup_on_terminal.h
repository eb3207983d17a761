// The setup runs on a pseudo-terminal that several test files share: the
// questions as a UTF-8 terminal shows them, and a fixture that waits for a
// question before it types, as a person who reads it first would.
#ifndef TESTS_PTY_SETUP_ON_TERMINAL_H_
#define TESTS_PTY_SETUP_ON_TERMINAL_H_

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace {

using test_support::PtyOptions;
using test_support::PtySession;

constexpr int WAIT_MS = 5000;

// The questions as a UTF-8 terminal shows them, with their default hints.
const char* const Q1 = "サークル名の自動入力方法は?  <o/Extra/n> : ";
const char* const Q2 = "カテゴリの自動入力をしますか?  <Yes/n> : ";
const char* const Q3 = "筆者の自動入力をしますか?  <Yes/n> : ";
const char* const Q4 = "トップレコードからにしますか?  <y/No> : ";
const char* const Q5 = "コピーしますか?  <Yes/n> : ";
const char* const Q6 = "自動決定しますか?  <Yes/n> : ";
const char* const Q7 = "FEPの自動制御をしますか?  <y/No> : ";
const char* const Q8 = "区別をしますか?  <y/No> : ";
const char* const Q9 = "EMSを使用しますか?  <Yes/n> : ";
const char* const Q10 = "(0=MAX)  <0> : ";
const char* const Q11 = "テンポラリファイルを使用しますか?  <Yes/n> : ";
const char* const Q12 = "テンポラリディレクトリを指定してください  : ";
const char* const Q13 = "シンプルモードにしますか?  <y/No> : ";
const char* const Q14 = "デフォルトデータディレクトリを指定してください  : ";
const char* const Q20 = "以上をSAVEしてよいですか  <y/No> : ";

class SetupOnTerminal : public ::testing::Test {
 protected:
  PtyOptions options() const {
    PtyOptions o;
    o.program = SETUP_PATH;
    o.working_dir = dir_;
    o.env = {"LC_ALL=C.UTF-8", "LANG=C.UTF-8", "TERM=xterm"};
    return o;
  }
  // Waits until the program sleeps waiting for its input (in read or poll).
  static bool blocked_in_read(PtySession& session) {
    const std::string path = "/proc/" + std::to_string(session.pid()) + "/syscall";
    for (int waited = 0; waited < WAIT_MS; ++waited) {
      std::ifstream in(path);
      long number = -1;
      if (in >> number && waiting_call(number)) return true;
      usleep(1000);
    }
    return false;
  }
  static bool waiting_call(long number) {
#ifdef SYS_poll
    if (number == SYS_poll) return true;
#endif
    return number == SYS_read || number == SYS_ppoll || number == SYS_pselect6;
  }
  // Waits for a line question and for the program to wait for the line, then
  // types the keys. False (with the output that came instead) when the
  // question does not come.
  static ::testing::AssertionResult answer(PtySession& session, const char* question,
                                           const std::string& keys) {
    if (!session.read_until(question, WAIT_MS)) {
      return ::testing::AssertionFailure() << "no " << question << " in:\n" << session.unread();
    }
    if (!blocked_in_read(session)) return ::testing::AssertionFailure() << "no read";
    if (!session.write(keys)) return ::testing::AssertionFailure() << "cannot type";
    return ::testing::AssertionSuccess();
  }
  // The same for a key question: waits, after the question, until the
  // program reads keys in raw mode, as a person who reads the prompt first
  // would. (Keys typed before that arrive with the terminal's line
  // processing, which makes RET a line feed.)
  static ::testing::AssertionResult press(PtySession& session, const char* question,
                                          const std::string& keys) {
    if (!session.read_until(question, WAIT_MS)) {
      return ::testing::AssertionFailure() << "no " << question << " in:\n" << session.unread();
    }
    return type_raw(session, keys);
  }
  // Types keys once the program reads keys in raw mode.
  static ::testing::AssertionResult type_raw(PtySession& session, const std::string& keys) {
    for (int waited = 0; waited < WAIT_MS; ++waited) {
      const auto modes = session.modes();
      // Raw mode: no line editing and no signal keys. Between two reads the
      // terminal holds keys without line editing but with the signal keys.
      if (modes && !(modes->c_lflag & (ICANON | ISIG))) {
        if (!session.write(keys)) return ::testing::AssertionFailure() << "cannot type";
        return ::testing::AssertionSuccess();
      }
      usleep(1000);
    }
    return ::testing::AssertionFailure() << "no raw mode";
  }
  // Stopped (by a Ctrl-Z just typed), with the terminal as it was before the
  // start; then continued as fg does, the question shown again as `shown`.
  static ::testing::AssertionResult stopped_then_shown_again(PtySession& session,
                                                             const std::string& shown) {
    if (!session.wait_stopped(WAIT_MS)) {
      return ::testing::AssertionFailure() << "not stopped:\n" << session.unread();
    }
    const auto modes = session.modes();
    if (!modes || !session.initial_modes() ||
        !test_support::same_modes(*session.initial_modes(), *modes)) {
      return ::testing::AssertionFailure() << "terminal not restored while stopped: "
                                           << (modes ? test_support::describe_modes(*modes) : "");
    }
    if (!session.send_signal(SIGCONT) || !session.wait_continued(WAIT_MS)) {
      return ::testing::AssertionFailure() << "not continued";
    }
    if (!session.read_until(shown, WAIT_MS)) {
      return ::testing::AssertionFailure() << "not shown again: " << shown << "\n"
                                           << session.unread();
    }
    return ::testing::AssertionSuccess();
  }
  // The modes of a new pseudo-terminal, which the program must leave as it
  // found them; read from one whose program changes nothing.
  static std::optional<termios> fresh_modes() {
    PtyOptions o;
    o.program = "/bin/true";
    PtySession session(o);
    if (!session.wait_exit(WAIT_MS)) return std::nullopt;
    return session.modes();
  }
  static int exit_status(PtySession& session) { return session.wait_exit_code(WAIT_MS); }
  std::string file() const { return temp_.read("tovix.ini"); }
  bool empty_dir() const { return std::filesystem::is_empty(dir_); }
  test_support::TempDir temp_;
  const std::string dir_ = temp_.path();
};

}  // namespace

#endif  // TESTS_PTY_SETUP_ON_TERMINAL_H_
