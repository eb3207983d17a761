// The year browser of tqvtotal run for real: keys typed on a pseudo-terminal
// as a terminal sends them, or piped in, and the table files that p leaves
// in the current directory, which tell which view was on show.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/catalogue_file.h"
#include "support/fixture_file.h"
#include "support/process.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace {

using test_support::PtyOptions;
using test_support::PtySession;

constexpr int WAIT_MS = 10000;
// "ファイル出力できません" (the table file cannot be written), as a UTF-8
// terminal shows it.
constexpr char EXPORT_FAILED[] = "ファイル出力できません";

// One catalogue record: price (yen, -1 none) and date (YYYYMMDD, 0 none).
using test_support::Book;
using test_support::catalogue;

// Books in March, May and October of 2023, November and December of 2024,
// and one without a date: the tally of the year_with_gaps fixture.
const std::vector<Book> BOOKS = {
    {1000, 20230301}, {1500, 20230515}, {500, 20231031},
    {400, 20241101},  {300, 20241130},  {300, 20241224},
};

using test_support::read_file;

class Browser : public ::testing::Test {
 protected:
  void SetUp() override { temp_.write("books.tqv", catalogue(BOOKS)); }

  PtyOptions options() const {
    PtyOptions options;
    options.program = TQVTOTAL_PATH;
    options.args = {"books.tqv"};
    options.working_dir = dir_;
    options.env = {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "TOVIX_AMBIGUOUS_WIDTH=narrow"};
    return options;
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

  // Waits until the table file appears (p is handled between two key reads).
  bool wait_for_file(PtySession& session, const std::string& name) const {
    for (int waited = 0; waited < WAIT_MS; waited += 20) {
      if (exists(name)) return true;
      session.read_for(20);
    }
    return false;
  }
  // Starts the program and waits for its first table: keys typed before the
  // terminal is in raw mode may be flushed by the switch.
  void start(std::optional<PtySession>& session, const PtyOptions& with) const {
    session.emplace(with);
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(session->read_until("[ESC/RET]", WAIT_MS)) << session->output();
  }
  static int exit_code(PtySession& session) { return session.wait_exit_code(WAIT_MS); }
  // Types a key that changes the view and waits until the new table is
  // being drawn, that is, the key has been taken.
  static void move(PtySession& session, const std::string& key) {
    ASSERT_TRUE(session.write(key));
    for (int waited = 0; waited < WAIT_MS && session.read_for(20).empty(); waited += 20) {
    }
    session.read_for(50);
  }
  // Types a key after which the table looks the same: there is nothing to
  // wait for but a pause (a lone ESC needs one anyway, to be told from the
  // start of a sequence).
  static void press(PtySession& session, const std::string& key) {
    ASSERT_TRUE(session.write(key));
    session.read_for(300);
  }
  // Types p and waits for the table file it writes.
  bool export_to(PtySession& session, const std::string& name) const {
    return session.write("p") && wait_for_file(session, name);
  }

  test_support::TempDir temp_;
  const std::string dir_ = temp_.path();
};

TEST_F(Browser, cursor_keys_in_both_modes_step_between_years_and_to_the_undated_view) {
  std::optional<PtySession> session;
  start(session, options());
  // The latest year, 2024, is on show: ↑ in normal cursor mode gives 2023.
  move(*session, "\x1b[A");
  ASSERT_TRUE(export_to(*session, "2023.tbl"));
  EXPECT_EQ(read_file(path("2023.tbl")),
            test_support::read_fixture(std::string(FIXTURE_DIR) + "/year_view/year_with_gaps.tbl"));
  // ↑ in application cursor mode: below the earliest year, the undated view.
  move(*session, "\x1bOA");
  ASSERT_TRUE(export_to(*session, "unknown.tbl"));
  // ↑ at the undated view stays there; ↓ in both modes goes up to 2024.
  std::filesystem::remove(path("2023.tbl"));
  press(*session, "\x1b[A");
  move(*session, "\x1bOB");
  ASSERT_TRUE(export_to(*session, "2023.tbl"));
  move(*session, "\x1b[B");
  // ↓ at the latest year stays there.
  press(*session, "\x1bOB");
  ASSERT_TRUE(export_to(*session, "2024.tbl"));
  std::filesystem::remove(path("2023.tbl"));
  move(*session, "\x1b[A");
  ASSERT_TRUE(export_to(*session, "2023.tbl"));
  // p on two years left two files.
  EXPECT_TRUE(exists("2024.tbl"));
  press(*session, "\x1b");
  EXPECT_EQ(exit_code(*session), 0) << session->output();
}

TEST_F(Browser, return_escape_and_q_end_with_status_0) {
  struct Case {
    const char* label;
    const char* key;
  };
  const Case cases[] = {{"RET", "\r"}, {"ESC", "\x1b"}, {"q", "q"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<PtySession> session;
    start(session, options());
    ASSERT_TRUE(session->write(c.key));
    EXPECT_EQ(exit_code(*session), 0) << session->output();
  }
}

TEST_F(Browser, an_unlisted_key_swallows_the_key_after_it) {
  struct Case {
    const char* label;
    const char* swallowed;
  };
  // Each swallowed key would otherwise end the browser or export the table.
  const Case cases[] = {
      {"x then ESC", "\x1b"}, {"Q then RET", "\r"}, {"P then q", "q"}, {"x then p", "p"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<PtySession> session;
    start(session, options());
    press(*session, std::string(1, c.label[0]));
    press(*session, c.swallowed);
    // Still running, still on 2024: ↑ and p export 2023.
    move(*session, "\x1b[A");
    ASSERT_TRUE(export_to(*session, "2023.tbl")) << session->output();
    EXPECT_FALSE(exists("2024.tbl"));
    ASSERT_TRUE(session->write("q"));
    EXPECT_EQ(exit_code(*session), 0) << session->output();
    std::filesystem::remove(path("2023.tbl"));
  }
}

TEST_F(Browser, an_export_into_a_directory_deleted_meanwhile_fails_and_the_run_ends_with_255) {
  std::optional<PtySession> session;
  start(session, options());
  std::filesystem::remove_all(dir_);  // the program's current directory goes
  ASSERT_TRUE(session->write("p"));
  EXPECT_TRUE(session->read_until(EXPORT_FAILED, WAIT_MS)) << session->output();
  ASSERT_TRUE(session->write("q"));
  EXPECT_EQ(exit_code(*session), 255) << session->output();
  std::filesystem::create_directory(dir_);  // for TearDown
}

TEST_F(Browser, an_export_that_fails_is_told_below_the_table_and_the_browser_goes_on) {
  // A directory of the table's name is not replaced.
  ASSERT_TRUE(std::filesystem::create_directory(path("2024.tbl")));
  std::optional<PtySession> session;
  start(session, options());
  ASSERT_TRUE(session->write("p"));
  // The message, with the bell.
  EXPECT_TRUE(session->read_until(EXPORT_FAILED, WAIT_MS)) << session->output();
  EXPECT_NE(session->output().find('\a'), std::string::npos) << "the bell reaches the terminal";
  EXPECT_TRUE(std::filesystem::is_directory(path("2024.tbl")));
  move(*session, "\x1b[A");
  ASSERT_TRUE(export_to(*session, "2023.tbl"));
  ASSERT_TRUE(session->write("q"));
  // A later export that succeeded does not make the run a success.
  EXPECT_EQ(exit_code(*session), 255) << session->output();
}

// Keys that arrive together, in one write, as a paste, a held key or a slow
// link sends them: each is a key press of its own, and the program ends where
// the keys say. One book a year from 1960 to 2024, so that 50 steps fit.
TEST_F(Browser, keys_that_arrive_together_each_act) {
  std::vector<Book> books;
  for (int year = 1960; year <= 2024; ++year) books.push_back({100, year * 10000L + 101});
  std::ofstream(path("books.tqv"), std::ios::binary | std::ios::trunc) << catalogue(books);
  auto times = [](int n, const std::string& key) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += key;
    return keys;
  };
  const std::string up = "\x1b[A", app_up = "\x1bOA", down = "\x1b[B", app_down = "\x1bOB";
  struct Case {
    const char* label;
    std::string keys;
    std::vector<std::string> files;  // the table files left, sorted
    bool ends = true;                // the keys end the program
  };
  const std::vector<Case> cases = {
      {"1 up, p, q", up + "pq", {"2023.tbl"}},
      {"3 up in application mode, p, q", times(3, app_up) + "pq", {"2021.tbl"}},
      {"3 up, then RET ends before p", times(3, up) + "\rp", {}},
      {"up then q ends before p", up + "qp", {}},
      {"50 up in both modes, p, 50 down, p, q",
       times(25, up) + times(25, app_up) + "p" + times(25, down) + times(25, app_down) + "pq",
       {"1974.tbl", "2024.tbl"}},
      {"an unlisted key swallows the up after it", up + "x" + up + up + "pq", {"2022.tbl"}},
      {"an unlisted key swallows a q, the next q ends", up + "Q" + "q" + "pq", {"2023.tbl"}},
      {"down at the latest year, p, no end", down + "p", {"2024.tbl"}, false},
      // F11, F12, Shift-Tab and Alt-x: no PC-98 key, dropped without effect.
      {"keys with no PC-98 key have no effect",
       up + "\x1b[23~\x1b[24~\x1b[Z\x1bx" + up + "pq",
       {"2022.tbl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<PtySession> session;
    start(session, options());
    ASSERT_TRUE(session->wait_sleeping(WAIT_MS));
    ASSERT_TRUE(session->write(c.keys));
    if (!c.ends) {
      ASSERT_TRUE(wait_for_file(*session, c.files.back()));
      EXPECT_FALSE(session->wait_exit(300).has_value()) << "ended without an ending key";
      ASSERT_TRUE(session->write("q"));
    }
    EXPECT_EQ(exit_code(*session), 0) << session->output();
    std::vector<std::string> tables;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      if (entry.path().extension() == ".tbl") tables.push_back(entry.path().filename().string());
    }
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ(tables, c.files);
    for (const std::string& name : tables) std::filesystem::remove(path(name));
  }
}

TEST_F(Browser, a_full_redraw_overwrites_the_screen_without_clearing_it) {
  // Clearing the screen would push a copy of it into the terminal's scrollback.
  std::optional<PtySession> session;
  start(session, options());
  for (auto [rows, columns] : {std::pair{30, 100}, std::pair{25, 80}}) {
    ASSERT_TRUE(session->wait_sleeping(WAIT_MS));
    ASSERT_TRUE(session->set_window_size(rows, columns));
    EXPECT_TRUE(session->read_until("[ESC/RET]", WAIT_MS)) << "no redraw after a resize";
  }
  // And after a stop and resume.
  ASSERT_TRUE(session->wait_sleeping(WAIT_MS));
  ASSERT_TRUE(session->write("\x1a"));
  ASSERT_TRUE(session->wait_stopped(WAIT_MS));
  ASSERT_TRUE(session->send_signal(SIGCONT));
  EXPECT_TRUE(session->read_until("[ESC/RET]", WAIT_MS)) << "no redraw after a resume";
  EXPECT_EQ(session->output().find("\x1b[2J"), std::string::npos);
  EXPECT_NE(session->output().find("\x1b[K"), std::string::npos) << "lines are erased to their end";
  ASSERT_TRUE(session->write("q"));
  EXPECT_EQ(exit_code(*session), 0);
}

TEST_F(Browser, a_dumb_terminal_gets_each_table_as_plain_lines_once) {
  PtyOptions with = options();
  with.env.push_back("TERM=dumb");
  std::optional<PtySession> session;
  start(session, with);
  ASSERT_TRUE(session->wait_sleeping(WAIT_MS));
  ASSERT_TRUE(session->set_window_size(30, 100));  // nothing to redraw
  move(*session, "\x1b[A");                        // the 2023 table, printed below
  ASSERT_TRUE(export_to(*session, "2023.tbl"));    // the keys still act
  ASSERT_TRUE(session->write("q"));
  EXPECT_EQ(exit_code(*session), 0);
  const std::string& out = session->output();
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << "an escape sequence on a dumb terminal";
  size_t first = out.find("[ESC/RET]");
  ASSERT_NE(first, std::string::npos) << out;
  size_t second = out.find("[ESC/RET]", first + 1);
  ASSERT_NE(second, std::string::npos) << "the 2023 table was not printed";
  EXPECT_EQ(out.find("[ESC/RET]", second + 1), std::string::npos) << "a table printed twice";
  EXPECT_NE(out.find("2023", first), std::string::npos);
  EXPECT_NE(out.find("\r\n"), std::string::npos);
}

// Runs tqvtotal in dir with keys piped in and no terminal at all; returns
// its exit code and leaves what it wrote to stdout and stderr in dir/stdout.
int run_piped(const std::string& dir, const std::string& keys) {
  test_support::ProcessOptions options;
  options.args = {"books.tqv"};
  options.working_dir = dir;
  options.stdin_bytes = keys;
  options.merge_stderr = true;
  options.new_session = true;  // no controlling terminal
  test_support::ProcessResult result = test_support::run_process(TQVTOTAL_PATH, options);
  std::ofstream(dir + "/stdout", std::ios::binary) << result.out;
  return result.signal != 0 ? 128 + result.signal : result.exit_status;
}

TEST_F(Browser, piped_keys_run_the_same_way_and_the_end_of_input_ends_it) {
  struct Case {
    const char* label;
    std::string keys;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases = {
      {"↑ p: the year before the latest", "\x0bp", {"2023.tbl"}},
      {"↑ past the earliest year", std::string("\x0b\x0b\x0b") + "p", {"unknown.tbl"}},
      {"↓ at the latest year", "\x0ap", {"2024.tbl"}},
      {"an unlisted key swallows p", "xp", {}},
      {"nothing at all", "", {}},
      {"q ends before p", "qp", {}},
      {"byte 3 (Ctrl-C on a terminal) is an unlisted key", "\x03\x0bp", {"2024.tbl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::create_directory(dir_ + "/run");
    std::filesystem::copy_file(path("books.tqv"), dir_ + "/run/books.tqv");
    EXPECT_EQ(run_piped(dir_ + "/run", c.keys), 0) << read_file(dir_ + "/run/stdout");
    std::vector<std::string> tables;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/run"))
      if (entry.path().extension() == ".tbl") tables.push_back(entry.path().filename().string());
    EXPECT_EQ(tables, c.files);
    std::filesystem::remove_all(dir_ + "/run");
  }
  // Through a pipe on a terminal's session too, as `printf '\x0bp' | tqvtotal`.
  PtyOptions with = options();
  with.stdin_bytes = "\x0bp";
  PtySession session(with);
  EXPECT_EQ(exit_code(session), 0) << session.output();
  EXPECT_EQ(read_file(path("2023.tbl")),
            test_support::read_fixture(std::string(FIXTURE_DIR) + "/year_view/year_with_gaps.tbl"));
}

}  // namespace
