// Every way out of both programs on a pseudo-terminal of their own: the
// normal end, a fatal error, setup's declined save, each catchable signal
// that ends or stops them, and the end of input. After each, the terminal's
// modes are those from before the start, field for field, and the cursor is
// shown (the last cursor-visibility sequence shows it, or none hid it).
// While stopped by SIGTSTP the terminal is already given back. SIGKILL alone
// cannot be caught and is not in the table.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/catalogue_file.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace {

using test_support::PtyOptions;
using test_support::PtySession;

constexpr int WAIT_MS = 10000;

// The cursor is shown after what the program wrote.
bool cursor_shown(const std::string& output) {
  size_t hidden = output.rfind("\x1b[?25l");
  if (hidden == std::string::npos) return true;
  size_t shown = output.rfind("\x1b[?25h");
  return shown != std::string::npos && shown > hidden;
}

// The line of the last cursor move (CSI line H or CSI line;column H) in what
// the program wrote; 0 when there is none.
int last_cursor_line(const std::string& output) {
  int line = 0;
  for (size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 1)) {
    size_t end = output.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || output[end] != 'H') continue;
    line = end == at + 2 ? 1 : std::atoi(output.c_str() + at + 2);
  }
  return line;
}

std::string describe_status(int status) {
  if (WIFEXITED(status)) return "status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
  return "raw status " + std::to_string(status);
}

// What a row does once the program waits for its first key, and how the
// run must end: an exit status, or death by a signal.
struct Row {
  const char* label;
  std::function<void(PtySession&)> drive;
  int status;  // -1 when ended by signal
  int signal = 0;
  bool needs_input = true;  // the row waits for the first key read first
  // A fault signal sent with kill may also end the run through a sanitizer's
  // report (an exit status other than 0) where a sanitizer handles it.
  bool or_sanitizer_exit = false;
};

// Sends sig and checks that the program ends by it.
Row ended_by(const char* label, int sig) {
  return {label, [sig](PtySession& s) { ASSERT_TRUE(s.send_signal(sig)); }, -1, sig};
}

// Every catchable signal whose default action ends the program, and the
// fault signals sent from outside (no fault raised them).
std::vector<Row> every_ending_signal() {
  std::vector<Row> rows;
  static const struct {
    const char* label;
    int sig;
  } ending[] = {
      {"SIGTERM", SIGTERM},     {"SIGHUP", SIGHUP},       {"SIGQUIT", SIGQUIT},
      {"SIGPIPE", SIGPIPE},     {"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2},
      {"SIGALRM", SIGALRM},     {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},
      {"SIGXCPU", SIGXCPU},     {"SIGXFSZ", SIGXFSZ},     {"SIGPWR", SIGPWR},
      {"SIGSTKFLT", SIGSTKFLT}, {"SIGIO", SIGIO},         {"SIGRTMIN", SIGRTMIN},
      {"SIGRTMAX", SIGRTMAX},
  };
  for (const auto& e : ending) rows.push_back(ended_by(e.label, e.sig));
  static const struct {
    const char* label;
    int sig;
  } faults[] = {{"SIGSEGV by kill", SIGSEGV},
                {"SIGBUS by kill", SIGBUS},
                {"SIGFPE by kill", SIGFPE},
                {"SIGILL by kill", SIGILL}};
  for (const auto& f : faults) {
    Row row = ended_by(f.label, f.sig);
    row.or_sanitizer_exit = true;
    rows.push_back(row);
  }
  return rows;
}

// How a row stops the program: SIGTSTP from outside, or the suspend key.
void send_tstp(PtySession& s) { ASSERT_TRUE(s.send_signal(SIGTSTP)); }
void type_ctrl_z(PtySession& s) { ASSERT_TRUE(s.write("\x1a")); }

// What a stopped table-drawing program must show: the cursor on the line
// below the table while stopped, and the table drawn again after SIGCONT.
struct TableCheck {
  int below_line = 0;  // 0: the program draws no table
  const char* redrawn = nullptr;
};

// Stops the program, checks the terminal while it is stopped, resumes it
// and ends it with finish once it reads keys in raw mode again.
Row stopped_then_continued(const char* label, std::function<void(PtySession&)> stop,
                           std::function<void(PtySession&)> finish, int status,
                           TableCheck table = {}) {
  return {label,
          [stop, finish, table](PtySession& s) {
            stop(s);
            ASSERT_TRUE(s.wait_stopped(WAIT_MS));
            auto modes = s.modes();
            ASSERT_TRUE(modes && s.initial_modes());
            EXPECT_TRUE(test_support::same_modes(*modes, *s.initial_modes()))
                << "while stopped: " << test_support::describe_modes(*modes);
            s.read_for(100);
            EXPECT_TRUE(cursor_shown(s.output())) << "the cursor is hidden while stopped";
            if (table.below_line > 0) {
              EXPECT_EQ(last_cursor_line(s.output()), table.below_line)
                  << "while stopped, the cursor is not below the table";
            }
            ASSERT_TRUE(s.send_signal(SIGCONT));
            ASSERT_TRUE(s.wait_continued(WAIT_MS));
            if (table.redrawn != nullptr) {
              EXPECT_TRUE(s.read_until(table.redrawn, WAIT_MS)) << "no full redraw after SIGCONT";
            }
            ASSERT_TRUE(s.wait_reading(true, WAIT_MS)) << "no raw key read after SIGCONT";
            finish(s);
          },
          status};
}

class TerminalMatrix : public ::testing::Test {
 protected:
  // Runs each row in a fresh directory and checks its end.
  // below_line: where the cursor must be left after a run that drew the
  // table (0: no table).
  void run_rows(const std::vector<Row>& rows,
                const std::function<PtyOptions(const std::string&)>& options,
                const std::function<void(const std::string&)>& prepare,
                const std::function<void(const Row&, PtyOptions&)>& adjust, int below_line = 0) {
    int held = 0;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.label);
      test_support::TempDir dir;
      prepare(dir.path());
      PtyOptions with = options(dir.path());
      adjust(row, with);
      PtySession session(with);
      ASSERT_TRUE(session.started());
      if (row.needs_input) {
        ASSERT_TRUE(session.wait_reading(true, WAIT_MS)) << "no raw key read:\n"
                                                         << session.output();
      }
      row.drive(session);
      auto status = session.wait_exit(WAIT_MS);
      session.read_for(50);
      ASSERT_TRUE(status.has_value()) << "did not end:\n" << session.output();
      if (row.status >= 0) {
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == row.status)
            << describe_status(*status);
      } else if (row.or_sanitizer_exit && WIFEXITED(*status)) {
        EXPECT_NE(WEXITSTATUS(*status), 0) << describe_status(*status);
      } else {
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == row.signal)
            << describe_status(*status);
      }
      auto modes = session.modes();
      ASSERT_TRUE(modes && session.initial_modes());
      bool same = test_support::same_modes(*modes, *session.initial_modes());
      EXPECT_TRUE(same) << "after:  " << test_support::describe_modes(*modes)
                        << "\nbefore: " << test_support::describe_modes(*session.initial_modes());
      bool shown = cursor_shown(session.output());
      EXPECT_TRUE(shown) << "the cursor is left hidden";
      if (below_line > 0 && session.output().find("\x1b[?2026h") != std::string::npos) {
        EXPECT_EQ(last_cursor_line(session.output()), below_line)
            << "the cursor is not below the table";
      }
      if (same && shown && !HasFailure()) ++held;
    }
    EXPECT_EQ(held, static_cast<int>(rows.size()));
    // The figure that tools/figures.sh gathers.
    std::printf("figure: %s: %d of %zu ways out left the modes identical and the cursor shown\n",
                ::testing::UnitTest::GetInstance()->current_test_info()->name(), held, rows.size());
  }
};

// ---- tqvtotal: the year browser in raw mode, the cursor hidden ----

PtyOptions totalizer_options(const std::string& dir) {
  PtyOptions o;
  o.program = TQVTOTAL_PATH;
  o.args = {"books.tqv"};
  o.working_dir = dir;
  o.env = {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "TOVIX_AMBIGUOUS_WIDTH=narrow"};
  return o;
}

// One book: 1500 yen on 2024-03-01.
void write_books(const std::string& dir) {
  test_support::write_file(dir + "/books.tqv", test_support::catalogue({{1500, 20240301}}));
}

void type_quit(PtySession& s) { ASSERT_TRUE(s.write("q")); }

// The table's 23 lines end "\n\r": the line below them is line 24.
constexpr int BELOW_TABLE = 24;

TEST_F(TerminalMatrix, tqvtotal_gives_the_terminal_back_on_every_way_out) {
  std::vector<Row> rows = {
      {"normal end (q)", type_quit, 0},
      {"normal end (RET)", [](PtySession& s) { ASSERT_TRUE(s.write("\r")); }, 0},
      {"fail: a missing file", [](PtySession&) {}, 255, 0, false},
      ended_by("SIGINT", SIGINT),
      {"Ctrl-C", [](PtySession& s) { ASSERT_TRUE(s.write("\x03")); }, -1, SIGINT},
      {"Ctrl-\\", [](PtySession& s) { ASSERT_TRUE(s.write("\x1c")); }, -1, SIGQUIT},
      stopped_then_continued("SIGTSTP then SIGCONT", send_tstp, type_quit, 0,
                             {BELOW_TABLE, "[ESC/RET]"}),
      stopped_then_continued("Ctrl-Z then SIGCONT", type_ctrl_z, type_quit, 0,
                             {BELOW_TABLE, "[ESC/RET]"}),
      {"end of input (keys from a pipe, the table on the terminal)", [](PtySession&) {}, 0, 0,
       false},
  };
  for (const Row& row : every_ending_signal()) rows.push_back(row);
  run_rows(
      rows, totalizer_options, write_books,
      [](const Row& row, PtyOptions& o) {
        if (std::string(row.label).rfind("fail", 0) == 0) o.args = {"missing.tqv"};
        if (std::string(row.label).rfind("end of input", 0) == 0) o.stdin_bytes = "";
      },
      BELOW_TABLE);
}

// ---- setup: key questions in raw mode, line questions edited by setup ----

PtyOptions setup_options(const std::string& dir) {
  PtyOptions o;
  o.program = SETUP_PATH;
  o.working_dir = dir;
  o.env = {"LC_ALL=C.UTF-8", "LANG=C.UTF-8", "TERM=xterm"};
  return o;
}

// Answers the questions from number first on with their defaults, a
// question at a time as a person reads it, and last at question 20; at the
// first temporary-directory question types line_12 instead. Key questions
// end their prompt with "> : " and are read raw, the two directory
// questions end with "  : " and are read as lines. With first_shown the
// first prompt has already been read from the output.
void answer(PtySession& s, int first, const std::string& last, bool first_shown = false,
            const std::string& line_12 = "\n") {
  for (int number = first; number <= 20; ++number) {
    const bool line = number == 12 || number == 14;
    if (!(first_shown && number == first)) {
      ASSERT_TRUE(s.read_until(line ? "  : " : "> : ", WAIT_MS))
          << "no question " << number << ":\n"
          << s.unread();
    }
    ASSERT_TRUE(s.wait_reading(!line, WAIT_MS)) << "question " << number << " not read";
    ASSERT_TRUE(s.write(number == 20 ? last : number == 12 ? line_12 : line ? "\n" : "\r"));
  }
}

void answer_all(PtySession& s, const std::string& last) { answer(s, 1, last); }

TEST_F(TerminalMatrix, setup_gives_the_terminal_back_on_every_way_out) {
  std::vector<Row> rows = {
      {"normal end (saved)", [](PtySession& s) { answer_all(s, "y"); }, 0},
      {"setup abort (save declined)", [](PtySession& s) { answer_all(s, "\r"); }, 255},
      {"fail: a directory named tovix.ini", [](PtySession& s) { answer_all(s, "y"); }, 255},
      // A break during a key read ends the run at the next output.
      {"SIGINT",
       [](PtySession& s) {
         ASSERT_TRUE(s.send_signal(SIGINT));
         ASSERT_TRUE(s.write("\r"));
         EXPECT_TRUE(s.read_until("User Break !!", WAIT_MS)) << s.unread();
       },
       255},
      stopped_then_continued(
          "SIGTSTP then SIGCONT", send_tstp, [](PtySession& s) { answer(s, 1, "\r", true); }, 255),
      {"end of input (keys from a pipe at its end, the dialogue on the terminal)",
       [](PtySession&) {}, 255, 0, false},
      // On a terminal Ctrl-D ends one line read only: an empty answer, and
      // the terminal still gives keys.
      {"Ctrl-D at a line question, then the save declined",
       [](PtySession& s) { answer(s, 1, "\r", false, "\x04"); }, 255},
  };
  for (const Row& row : every_ending_signal()) rows.push_back(row);
  run_rows(
      rows, setup_options, [](const std::string&) {},
      [](const Row& row, PtyOptions& o) {
        if (std::string(row.label).rfind("fail", 0) == 0)
          ::mkdir((o.working_dir + "/tovix.ini").c_str(), 0755);
        if (std::string(row.label).rfind("end of input", 0) == 0) o.stdin_bytes = "";
      });
}

}  // namespace
