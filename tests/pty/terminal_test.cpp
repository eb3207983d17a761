// End-to-end checks of the terminal's life cycle through a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "support/pty_session.h"

namespace {

using test_support::PtyOptions;
using test_support::PtySession;

PtyOptions shell(const std::string& script) {
  PtyOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", script};
  return options;
}

TEST(PtySession, runs_a_program_on_its_own_terminal_and_reports_stops) {
  PtySession session(shell("[ -t 0 ] && [ -t 1 ] && echo tty; stty -echo; kill -TSTP $$; "
                           "read line; echo got:$line; exit 3"));
  ASSERT_TRUE(session.started());
  auto before = session.modes();
  ASSERT_TRUE(before);
  ASSERT_TRUE(session.read_until("tty", 5000)) << session.output();
  ASSERT_TRUE(session.wait_stopped(5000));
  auto stopped = session.modes();
  ASSERT_TRUE(stopped);
  EXPECT_FALSE(stopped->c_lflag & ECHO);
  ASSERT_TRUE(session.send_signal(SIGCONT));
  ASSERT_TRUE(session.wait_continued(5000));
  ASSERT_TRUE(session.write("abc\n"));
  EXPECT_TRUE(session.read_until("got:abc", 5000)) << session.output();
  auto status = session.wait_exit(5000);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 3);
}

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

TEST(PtySession, a_missing_program_ends_with_127) {
  PtyOptions options;
  options.program = "/nonexistent/program";
  PtySession session(options);
  auto status = session.wait_exit(5000);
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 127);
}

}  // namespace
