// The year browser at the edges of its life on a terminal: keys typed in the
// same burst as a stop or a way out, a stopped browser ended from the shell,
// the terminal's earlier lines kept in its scrollback, the synchronized
// updates, and the warning about the width setting.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/catalogue_file.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"
#include "support/terminal_grid.h"

namespace {

using test_support::PtyOptions;
using test_support::PtySession;

constexpr int WAIT_MS = 10000;
constexpr char TABLE_END[] = "[ESC/RET]";  // the last thing a table draws
constexpr char TITLE[] = "Tessaquilvaran";

class BrowserEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.write("books.tqv", test_support::catalogue({{1000, 20230301}, {400, 20241101}}));
  }
  PtyOptions options(const std::string& width = "narrow") const {
    PtyOptions o;
    o.program = TQVTOTAL_PATH;
    o.args = {"books.tqv"};
    o.working_dir = dir_;
    o.env = {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "TOVIX_AMBIGUOUS_WIDTH=" + width};
    return o;
  }
  // Starts the program and waits until its first table is up and it waits
  // for a key.
  static void start(std::optional<PtySession>& session, const PtyOptions& with) {
    session.emplace(with);
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(session->read_until(TABLE_END, WAIT_MS)) << session->output();
    ASSERT_TRUE(session->wait_reading(true, WAIT_MS));
  }
  bool wait_for_file(PtySession& session, const std::string& name) const {
    for (int waited = 0; waited < WAIT_MS; waited += 20) {
      if (std::filesystem::exists(dir_ + "/" + name)) return true;
      session.read_for(20);
    }
    return false;
  }
  static int exit_code(PtySession& session) { return session.wait_exit_code(WAIT_MS); }
  test_support::TempDir temp_;
  const std::string dir_ = temp_.path();
};

TEST_F(BrowserEdges, keys_typed_with_ctrl_z_act_after_fg_and_never_reach_the_shell) {
  struct Case {
    const char* label;
    std::string burst;  // typed at once, Ctrl-Z last
    std::string after;  // typed after fg
    const char* table;  // the table file then written
  };
  const Case cases[] = {
      {"up: the year before", "\x1b[A\x1a", "p", "2023.tbl"},
      {"p: the table is written after fg", "p\x1a", "", "2024.tbl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<PtySession> session;
    start(session, options());
    ASSERT_TRUE(session->write(c.burst));
    ASSERT_TRUE(session->wait_stopped(WAIT_MS));
    EXPECT_EQ(session->pending_input(), 0) << "keys left for the shell to read";
    ASSERT_TRUE(session->send_signal(SIGCONT));
    ASSERT_TRUE(session->read_until(TABLE_END, WAIT_MS)) << "no redraw after fg";
    ASSERT_TRUE(session->write(c.after));
    EXPECT_TRUE(wait_for_file(*session, c.table)) << session->unread();
    ASSERT_TRUE(session->write("q"));
    EXPECT_EQ(exit_code(*session), 0);
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      if (entry.path().extension() == ".tbl") std::filesystem::remove(entry.path());
    }
  }
}

TEST_F(BrowserEdges, the_signal_keys_discard_the_keys_typed_before_them) {
  struct Case {
    const char* label;
    std::string burst;
    int status;
  };
  const Case cases[] = {
      {"Ctrl-C", "\x1b[A\x1b[A\x03", 128 + SIGINT},
      {"Ctrl-\\", "\x1b[A\x1b[A\x1c", 128 + SIGQUIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<PtySession> session;
    start(session, options());
    ASSERT_TRUE(session->write(c.burst));
    EXPECT_EQ(exit_code(*session), c.status);
    EXPECT_EQ(session->pending_input(), 0) << "typed-ahead keys left for the shell";
  }
}

// The shell's kill of a stopped job: SIGTERM, then SIGCONT, while the shell
// owns the terminal with modes of its own.
TEST_F(BrowserEdges, a_stopped_program_ended_from_the_shell_leaves_the_terminal_alone) {
  struct Case {
    const char* label;
    PtyOptions options;
    const char* waiting;  // shown when the program waits for a key in raw mode
  };
  PtyOptions setup = options();
  setup.program = SETUP_PATH;
  setup.args = {};
  const Case cases[] = {
      {"tqvtotal", options(), TABLE_END},
      {"setup", setup, "<o/Extra/n> : "},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.label);
    c.options.shell_takes_terminal_at_stop = true;
    PtySession session(c.options);
    ASSERT_TRUE(session.read_until(c.waiting, WAIT_MS)) << session.output();
    ASSERT_TRUE(session.wait_reading(true, WAIT_MS));
    ASSERT_TRUE(session.write("\x1a"));
    ASSERT_TRUE(session.wait_stopped(WAIT_MS));
    session.read_for(100);
    ASSERT_TRUE(session.initial_modes());
    termios shell = *session.initial_modes();
    shell.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);  // a line editor's modes
    shell.c_cc[VMIN] = 1;
    ASSERT_TRUE(session.set_modes(shell));
    ASSERT_TRUE(session.send_signal(SIGTERM));
    ASSERT_TRUE(session.send_signal(SIGCONT));
    EXPECT_EQ(exit_code(session), 128 + SIGTERM);
    EXPECT_EQ(session.read_for(200), "") << "written after the shell took the terminal";
    const auto modes = session.modes();
    ASSERT_TRUE(modes);
    EXPECT_TRUE(test_support::same_modes(*modes, shell)) << test_support::describe_modes(*modes);
  }
}

TEST_F(BrowserEdges,
       the_terminal_s_earlier_lines_stay_in_its_scrollback_and_the_first_frame_is_the_table) {
  struct Case {
    const char* label;
    std::string width;  // the probe runs without a setting
  };
  for (const Case& c : {Case{"with the width set", "narrow"}, Case{"with the probe", ""}}) {
    SCOPED_TRACE(c.label);
    PtyOptions o = options(c.width);
    o.program = "/bin/sh";
    o.args = {"-c", std::string("seq -f 'line %g' 1 40; exec ") + TQVTOTAL_PATH + " books.tqv"};
    std::optional<PtySession> session;
    start(session, o);
    test_support::TerminalGrid grid(25, 80, "UTF-8");
    grid.follow_wrap();
    grid.apply(session->output());
    // 40 lines, the title, the loading line and one file's count.
    const std::vector<std::string>& kept = grid.scrollback();
    ASSERT_EQ(kept.size(), 43u) << (kept.empty() ? "" : kept.back());
    for (int i = 1; i <= 40; ++i)
      EXPECT_EQ(kept[static_cast<size_t>(i - 1)], "line " + std::to_string(i));
    EXPECT_EQ(kept[40].rfind("TQV Data Totalizer", 0), 0u) << kept[40];
    EXPECT_NE(grid.row(1).find(TITLE), std::string::npos) << grid.row(1);
    // No blank screen before the table: the first frame drawn is the table.
    const std::string& out = session->output();
    const size_t first = out.find("\x1b[?2026h");
    ASSERT_NE(first, std::string::npos);
    const std::string frame = out.substr(first, out.find("\x1b[?2026l", first) - first);
    EXPECT_NE(frame.find(TITLE), std::string::npos) << "the first frame is not the table";
    ASSERT_TRUE(session->write("q"));
    EXPECT_EQ(exit_code(*session), 0);
  }
}

TEST_F(BrowserEdges, a_synchronized_update_is_ended_only_once_it_was_begun) {
  struct Case {
    const char* label;
    void (*end)(PtySession&);
    int status;
  };
  const Case cases[] = {
      {"q", [](PtySession& s) { ASSERT_TRUE(s.write("q")); }, 0},
      {"Ctrl-C", [](PtySession& s) { ASSERT_TRUE(s.write("\x03")); }, 128 + SIGINT},
      {"SIGTERM", [](PtySession& s) { ASSERT_TRUE(s.send_signal(SIGTERM)); }, 128 + SIGTERM},
      {"a stop, fg, then q",
       [](PtySession& s) {
         ASSERT_TRUE(s.write("\x1a"));
         ASSERT_TRUE(s.wait_stopped(WAIT_MS));
         ASSERT_TRUE(s.send_signal(SIGCONT));
         ASSERT_TRUE(s.read_until(TABLE_END, WAIT_MS));
         ASSERT_TRUE(s.wait_reading(true, WAIT_MS));
         ASSERT_TRUE(s.write("q"));
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<PtySession> session;
    start(session, options());
    c.end(*session);
    EXPECT_EQ(exit_code(*session), c.status);
    session->read_for(50);
    const std::string& out = session->output();
    EXPECT_GE(test_support::occurrences(out, "\x1b[?2026h"), 1u);
    EXPECT_EQ(test_support::occurrences(out, "\x1b[?2026l"),
              test_support::occurrences(out, "\x1b[?2026h"));
  }
}

TEST_F(BrowserEdges, the_width_setting_s_warning_is_written_again_below_the_table) {
  const std::string warning = "TOVIX_AMBIGUOUS_WIDTH=bogus: neither narrow nor wide; not used\n";
  // On the terminal: once before the table, which draws over it, and once
  // after it, where it stays.
  std::optional<PtySession> session;
  start(session, options("bogus"));
  ASSERT_TRUE(session->write("q"));
  EXPECT_EQ(exit_code(*session), 0);
  session->read_for(50);
  const std::string& out = session->output();
  const std::string shown = "TOVIX_AMBIGUOUS_WIDTH=bogus: neither narrow nor wide; not used\r\n";
  const size_t last_frame = out.rfind("\x1b[?2026l");
  ASSERT_NE(last_frame, std::string::npos);
  EXPECT_NE(out.find(shown, last_frame), std::string::npos) << out.substr(last_frame);
  EXPECT_LT(out.find(shown), last_frame);
  // Into a file it is written once, as before.
  PtyOptions redirected = options("bogus");
  redirected.stderr_file = dir_ + "/err";
  session.reset();
  start(session, redirected);
  ASSERT_TRUE(session->write("q"));
  EXPECT_EQ(exit_code(*session), 0);
  EXPECT_EQ(temp_.read("err"), warning);
}

}  // namespace
