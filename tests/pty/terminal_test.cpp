// End-to-end checks of the terminal's life cycle through a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstring>
#include <memory>

#include "support/pty_session.h"

namespace {

using test_support::PtyOptions;
using test_support::PtySession;

// The whole script goes to sh as the single argument after -c, so it may hold several commands and
// its own quoting without being split here.
PtyOptions shell(const std::string& script) {
  PtyOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", script};
  return options;
}

// The script and the test take turns: the shell prints tty, turns echo off, stops itself, and
// after SIGCONT blocks in read until a line is typed. Each wait below matches one of these steps,
// so a change to the script's order must be made in the waits as well.
TEST(PtySession, runs_a_program_on_its_own_terminal_and_reports_stops) {
  PtySession session(
      shell("[ -t 0 ] && [ -t 1 ] && echo tty; stty -echo; kill -TSTP $$; "
            "read line; echo got:$line; exit 3"));
  ASSERT_TRUE(session.started());
  auto before = session.modes();
  ASSERT_TRUE(before);
  ASSERT_TRUE(session.read_until("tty", 5000)) << session.output();
  ASSERT_TRUE(session.wait_stopped(5000));
  // stty comes before kill in the script, so once the stop is seen echo has already been switched
  // off and the modes no longer change under the test.
  auto stopped = session.modes();
  ASSERT_TRUE(stopped);
  EXPECT_FALSE(stopped->c_lflag & ECHO);
  ASSERT_TRUE(session.send_signal(SIGCONT));
  ASSERT_TRUE(session.wait_continued(5000));
  ASSERT_TRUE(session.write("abc\n"));
  // The script itself prints the got: prefix, so this text cannot come from the terminal echoing
  // the typed abc.
  EXPECT_TRUE(session.read_until("got:abc", 5000)) << session.output();
  auto status = session.wait_exit(5000);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 3);
}

// The shell reads piped from the given bytes and joins it with the variable, giving piped-seen.
// notty goes to standard error when descriptor 0 is no terminal, and the test looks for it in the
// same session output.
TEST(PtySession, redirects_standard_streams_and_sets_the_environment) {
  PtyOptions options = shell("read a; echo \"$a-$TOVIX_X\"; [ -t 0 ] || echo notty >&2");
  options.stdin_bytes = "piped\n";
  options.env = {"TOVIX_X=seen"};
  PtySession session(options);
  EXPECT_TRUE(session.read_until("piped-seen", 5000)) << session.output();
  EXPECT_TRUE(session.read_until("notty", 5000)) << session.output();
  auto status = session.wait_exit(5000);
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// 127 is the status a shell gives for a command it cannot find. The session is expected to give
// the same for a bad path, so the failure is seen at wait_exit().
TEST(PtySession, a_missing_program_ends_with_127) {
  PtyOptions options;
  options.program = "/nonexistent/program";
  PtySession session(options);
  auto status = session.wait_exit(5000);
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 127);
}

}  // namespace

namespace {

using test_support::describe_modes;
using test_support::same_modes;

constexpr int TIMEOUT = 5000;

// key_echo reads keys as the totalizer does and reports each on stderr.
PtyOptions key_echo(std::vector<std::string> args = {}) {
  PtyOptions options;
  options.program = std::string(TOOLS_BIN_DIR) + "/key_echo";
  options.args = std::move(args);
  // The tests type xterm key sequences and UTF-8 characters, so terminal type and locale are set
  // here to match those bytes.
  options.env = {"LC_ALL=C.UTF-8", "TERM=xterm", "TOVIX_AMBIGUOUS_WIDTH=narrow"};
  return options;
}

// Tests call start() first, since the other helpers use the session and the modes it stores. It
// may be called again within a test: the new session then replaces the old one, and before_ is
// taken afresh.
class KeyEcho : public ::testing::Test {
 protected:
  void start(std::vector<std::string> args = {}) {
    session_ = std::make_unique<PtySession>(key_echo(std::move(args)));
    ASSERT_TRUE(session_->started());
    // Taken before the program ran: it may be in raw mode already.
    const auto& modes = session_->initial_modes();
    ASSERT_TRUE(modes);
    before_ = *modes;
    ASSERT_TRUE(session_->read_until("ready", TIMEOUT)) << session_->output();
  }
  // Types bytes and expects the report line for them.
  // The key comes while the program waits (a waiting BS reads as 8, not 16).
  void expect_report(const std::string& bytes, const std::string& report) {
    ASSERT_TRUE(session_->wait_sleeping(TIMEOUT));
    ASSERT_TRUE(session_->write(bytes));
    // The line end is part of the match, because one report can be the beginning of another: key 2
    // would otherwise be found in key 28.
    EXPECT_TRUE(session_->read_until(report + "\r\n", TIMEOUT))
        << "after typing " << ::testing::PrintToString(bytes) << ": " << session_->unread();
  }
  void expect_modes_restored() {
    auto after = session_->modes();
    ASSERT_TRUE(after);
    EXPECT_TRUE(same_modes(before_, *after))
        << "before: " << describe_modes(before_) << "\nafter:  " << describe_modes(*after);
  }
  // Raw mode as the key reader sets it, waiting a little for a handler to set
  // it; the browser's raw mode keeps the signal keys, setup's does not.
  bool raw_now(tcflag_t off = ECHO | ICANON) {
    for (int i = 0; i < 100; ++i) {
      auto modes = session_->modes();
      // Both bits must be clear; if just one is, or the modes cannot be read, the loop looks
      // again, up to 100 times.
      if (modes && !(modes->c_lflag & off)) return true;
      session_->read_for(20);
    }
    return false;
  }
  std::unique_ptr<PtySession> session_;
  termios before_{};
};

TEST_F(KeyEcho, terminal_keys_arrive_as_pc98_key_codes_and_modes_come_back) {
  start();
  EXPECT_TRUE(raw_now());
  // Several sequences may stand for one key: Home with and without Shift gives 20, and 0x7F and
  // 0x08 both give 16. The paste marker before p leaves no report of its own, so that row expects
  // just 112, the code of p.
  const struct {
    const char* bytes;
    const char* report;
  } keys[] = {
      {"\x1b[A", "key 11"},         {"\x1bOB", "key 10"},    {"\x1b[D", "key 8"},
      {"\x1b[C", "key 12"},         {"\x1bOP", "key 26"},    {"\x1b[12~", "key 28"},
      {"\x1b[21~", "key 25"},       {"\x1b[6~", "key 3"},    {"\x1b[5~", "key 2"},
      {"\x1b[H", "key 20"},         {"\x1b[1;2H", "key 20"}, {"\x1b[F", "key 19"},
      {"\x1b[2~", "key 17"},        {"\x1b[3~", "key 18"},   {"\x7f", "key 16"},
      {"\x08", "key 16"},           {"\r", "key 13"},        {"\x1b[200~p", "key 112"},
      {"\x1b[201~\x1b[I", "ready"},
  };
  for (const auto& key : keys) {
    SCOPED_TRACE(::testing::PrintToString(std::string(key.bytes)));
    if (std::string(key.report) == "ready") continue;  // dropped whole: nothing to see
    expect_report(key.bytes, key.report);
  }
  // the dropped paste marker and focus report must not have been taken as ESC
  expect_report("\x1b[201~\x1b[Ip", "key 112");
  // q is reported like any other key and then ends the program with status 0, which is why it
  // comes last.
  expect_report("q", "key 113");
  auto status = session_->wait_exit(TIMEOUT);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  expect_modes_restored();
}

// 0x1B also begins the arrow and function key sequences, so the reader can tell a lone ESC just by
// nothing following it. No q is typed: ESC itself ends the program.
TEST_F(KeyEcho, a_lone_esc_is_esc_after_the_delay) {
  start();
  expect_report("\x1b", "key 27");
  auto status = session_->wait_exit(TIMEOUT);
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  expect_modes_restored();
}

TEST_F(KeyEcho, a_typed_utf8_character_arrives_as_its_shift_jis_bytes) {
  start();
  expect_report("\xe3\x81\x82", "key 130");  // あ = 0x82 0xA0
  // One typed character gives two reports, 0x82 as 130 and 0xA0 as 160. The second is awaited
  // without typing anything more.
  EXPECT_TRUE(session_->read_until("key 160\r\n", TIMEOUT)) << session_->unread();
  expect_report("q", "key 113");
}

TEST_F(KeyEcho, every_terminating_signal_restores_the_modes_and_ends_by_that_signal) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    start();
    // Without raw mode in place first, the comparison after the signal would pass with nothing
    // having been restored.
    ASSERT_TRUE(raw_now());
    // Sent while the program waits for a key, as a user's would be.
    ASSERT_TRUE(session_->wait_sleeping(TIMEOUT));
    ASSERT_TRUE(session_->send_signal(sig));
    auto status = session_->wait_exit(TIMEOUT);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status));
    // WTERMSIG has a meaning only for a process that a signal ended, so a normal exit is reported
    // by the check above alone.
    if (WIFSIGNALED(*status)) {
      EXPECT_EQ(WTERMSIG(*status), sig);
    }
    expect_modes_restored();
  }
}

TEST_F(KeyEcho, a_stop_gives_the_terminal_back_and_resuming_takes_raw_mode_again) {
  start();
  ASSERT_TRUE(raw_now());
  ASSERT_TRUE(session_->wait_sleeping(TIMEOUT));
  ASSERT_TRUE(session_->send_signal(SIGTSTP));
  ASSERT_TRUE(session_->wait_stopped(TIMEOUT));
  expect_modes_restored();
  ASSERT_TRUE(session_->send_signal(SIGCONT));
  ASSERT_TRUE(session_->wait_continued(TIMEOUT));
  // Being continued does not mean that the modes are already set again, so this polls instead of
  // looking once.
  EXPECT_TRUE(raw_now());
  expect_report("\x1b[B", "key 10");
  expect_report("q", "key 113");
  auto status = session_->wait_exit(TIMEOUT);
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  expect_modes_restored();
}

TEST_F(KeyEcho, a_fatal_exit_restores_the_modes) {
  start({"--fail"});
  expect_report("x", "key 120");
  auto status = session_->wait_exit(TIMEOUT);
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 255);
  expect_modes_restored();
}

// A new window size makes the kernel send SIGWINCH, which can interrupt a waiting read. The reader
// must go on waiting and still decode the next sequence whole.
TEST_F(KeyEcho, a_resize_while_waiting_keeps_reading_keys) {
  start();
  ASSERT_TRUE(session_->set_window_size(30, 100));
  expect_report("\x1b[A", "key 11");
  expect_report("q", "key 113");
  EXPECT_TRUE(session_->wait_exit(TIMEOUT));
}

TEST_F(KeyEcho, setup_style_raw_reads_deliver_console_bytes) {
  start({"--bytes"});
  expect_report("\x1b[A", "byte 11");
  expect_report("\x7f", "byte 8");  // Backspace erases in the line editor, as 0x7F or 0x08
  expect_report("\x08", "byte 8");
  // F1 leaves nothing to wait for, so y is sent right behind it: the next report being 121 shows
  // that F1 was swallowed whole.
  expect_report(
      "\x1bOP"
      "y",
      "byte 121");                  // F1 gives no console byte
  // With the terminal's signal keys on, 0x03 would become SIGINT and never reach the read.
  expect_report("\x03", "byte 3");  // Ctrl-C in a raw read is a key
  expect_report("q", "byte 113");
  auto status = session_->wait_exit(TIMEOUT);
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  expect_modes_restored();
}

TEST_F(KeyEcho, whole_lines_are_edited_and_echoed_and_a_break_runs_the_handler) {
  start({"--line"});
  expect_report("abc\r", "line [abc]");
  EXPECT_NE(session_->output().find("abc"), session_->output().find("line [abc]"))
      << "the typed line is echoed";
  expect_report("\x03", "break");  // Ctrl-C at a line is the keyboard break
  auto status = session_->wait_exit(TIMEOUT);
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 255);
  expect_modes_restored();
}

TEST(KeyEchoInput, input_that_is_not_a_terminal_ends_the_key_reader_with_esc) {
  struct Case {
    const char* label;
    // An empty string and no value differ: the first gives standard input with zero bytes, the
    // second selects /dev/null below.
    std::optional<std::string> bytes;
    const char* expect;
  } cases[] = {
      {"no input", std::string(), "key 27"},
      {"escape bytes are not decoded", std::string("\x1b[A"), "key 27"},
      {"a letter, then the end", std::string("p"), "key 112\r\nkey 27"},
      {"/dev/null", std::nullopt, "key 27"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PtyOptions options = key_echo();
    if (c.bytes) {
      options.stdin_bytes = c.bytes;
    } else {
      options.stdin_file = "/dev/null";
    }
    PtySession session(options);
    EXPECT_TRUE(session.read_until(c.expect, TIMEOUT)) << session.output();
    auto status = session.wait_exit(TIMEOUT);
    ASSERT_TRUE(status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
  }
}

}  // namespace
