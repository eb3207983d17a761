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

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace {

using test_support::PtyOptions;
using test_support::PtySession;

constexpr int WAIT_MS = 10000;

// Waits until the program reads keys with the terminal in the wanted input
// mode (raw: no line editing and no signal keys; else a line edited by the
// program: no line editing by the terminal, its signal keys on) and sleeps
// in the read.
bool wait_reading(PtySession& session, bool raw) {
  for (int waited = 0; waited < WAIT_MS; waited += 2) {
    auto modes = session.modes();
    bool in_mode = modes && (raw ? (modes->c_lflag & (ICANON | ISIG)) == 0
                                 : (modes->c_lflag & (ICANON | ISIG)) == ISIG);
    if (in_mode && session.wait_sleeping(50)) return true;
    usleep(2000);
  }
  return false;
}

// The cursor is shown after what the program wrote.
bool cursor_shown(const std::string& output) {
  size_t hidden = output.rfind("\x1b[?25l");
  if (hidden == std::string::npos) return true;
  size_t shown = output.rfind("\x1b[?25h");
  return shown != std::string::npos && shown > hidden;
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
  int status;       // -1 when ended by signal
  int signal = 0;
  bool needs_input = true;  // the row waits for the first key read first
};

// Sends sig and checks that the program ends by it.
Row ended_by(const char* label, int sig) {
  return {label, [sig](PtySession& s) { ASSERT_TRUE(s.send_signal(sig)); }, -1, sig};
}

// Stops the program, checks the terminal while it is stopped, resumes it
// and ends it with finish once it reads keys in raw mode again.
Row stopped_then_continued(std::function<void(PtySession&)> finish, int status) {
  return {"SIGTSTP then SIGCONT",
          [finish](PtySession& s) {
            ASSERT_TRUE(s.send_signal(SIGTSTP));
            ASSERT_TRUE(s.wait_stopped(WAIT_MS));
            auto modes = s.modes();
            ASSERT_TRUE(modes && s.initial_modes());
            EXPECT_TRUE(test_support::same_modes(*modes, *s.initial_modes()))
                << "while stopped: " << test_support::describe_modes(*modes);
            s.read_for(100);
            EXPECT_TRUE(cursor_shown(s.output())) << "the cursor is hidden while stopped";
            ASSERT_TRUE(s.send_signal(SIGCONT));
            ASSERT_TRUE(s.wait_continued(WAIT_MS));
            ASSERT_TRUE(wait_reading(s, true)) << "no raw key read after SIGCONT";
            finish(s);
          },
          status};
}

class TerminalMatrix : public ::testing::Test {
 protected:
  // Runs each row in a fresh directory and checks its end.
  void run_rows(const std::vector<Row>& rows, const std::function<PtyOptions(const std::string&)>& options,
                const std::function<void(const std::string&)>& prepare,
                const std::function<void(const Row&, PtyOptions&)>& adjust) {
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
        ASSERT_TRUE(wait_reading(session, true)) << "no raw key read:\n" << session.output();
      }
      row.drive(session);
      auto status = session.wait_exit(WAIT_MS);
      session.read_for(50);
      ASSERT_TRUE(status.has_value()) << "did not end:\n" << session.output();
      if (row.status >= 0) {
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == row.status) << describe_status(*status);
      } else {
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == row.signal) << describe_status(*status);
      }
      auto modes = session.modes();
      ASSERT_TRUE(modes && session.initial_modes());
      bool same = test_support::same_modes(*modes, *session.initial_modes());
      EXPECT_TRUE(same) << "after:  " << test_support::describe_modes(*modes)
                        << "\nbefore: " << test_support::describe_modes(*session.initial_modes());
      bool shown = cursor_shown(session.output());
      EXPECT_TRUE(shown) << "the cursor is left hidden";
      if (same && shown && !HasFailure()) ++held;
    }
    EXPECT_EQ(held, static_cast<int>(rows.size()));
    // The figure that tools/reliability.sh gathers.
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

void write_books(const std::string& dir) {
  // The magic, one record of 19 CR LF lines: 1500 yen on 2024-03-01.
  std::string bytes = "Tessaquilvaran1.3";
  bytes += '\x01';
  bytes += '\x00';
  for (int line = 1; line <= 19; ++line) {
    bytes += line == 8 ? "1500" : line == 13 ? "20240301" : "0";
    bytes += "\r\n";
  }
  std::ofstream(dir + "/books.tqv", std::ios::binary) << bytes;
}

void type_quit(PtySession& s) { ASSERT_TRUE(s.write("q")); }

TEST_F(TerminalMatrix, tqvtotal_gives_the_terminal_back_on_every_way_out) {
  const std::vector<Row> rows = {
      {"normal end (q)", type_quit, 0},
      {"normal end (RET)", [](PtySession& s) { ASSERT_TRUE(s.write("\r")); }, 0},
      {"fail: a missing file", [](PtySession&) {}, 255, 0, false},
      ended_by("SIGINT", SIGINT),
      ended_by("SIGTERM", SIGTERM),
      ended_by("SIGHUP", SIGHUP),
      ended_by("SIGQUIT", SIGQUIT),
      ended_by("SIGPIPE", SIGPIPE),
      stopped_then_continued(type_quit, 0),
      {"end of input (keys from a pipe, the table on the terminal)", [](PtySession&) {}, 0, 0, false},
  };
  run_rows(rows, totalizer_options, write_books, [](const Row& row, PtyOptions& o) {
    if (std::string(row.label).rfind("fail", 0) == 0) o.args = {"missing.tqv"};
    if (std::string(row.label).rfind("end of input", 0) == 0) o.stdin_bytes = "";
  });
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
          << "no question " << number << ":\n" << s.unread();
    }
    ASSERT_TRUE(wait_reading(s, !line)) << "question " << number << " not read";
    ASSERT_TRUE(s.write(number == 20 ? last : number == 12 ? line_12 : line ? "\n" : "\r"));
  }
}

void answer_all(PtySession& s, const std::string& last) { answer(s, 1, last); }

TEST_F(TerminalMatrix, setup_gives_the_terminal_back_on_every_way_out) {
  const std::vector<Row> rows = {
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
      ended_by("SIGTERM", SIGTERM),
      ended_by("SIGHUP", SIGHUP),
      ended_by("SIGQUIT", SIGQUIT),
      ended_by("SIGPIPE", SIGPIPE),
      stopped_then_continued([](PtySession& s) { answer(s, 1, "\r", true); }, 255),
      {"end of input (keys from a pipe at its end, the dialogue on the terminal)", [](PtySession&) {},
       255, 0, false},
      // On a terminal Ctrl-D ends one line read only: an empty answer, and
      // the terminal still gives keys.
      {"Ctrl-D at a line question, then the save declined",
       [](PtySession& s) { answer(s, 1, "\r", false, "\x04"); }, 255},
  };
  run_rows(rows, setup_options, [](const std::string&) {}, [](const Row& row, PtyOptions& o) {
    if (std::string(row.label).rfind("fail", 0) == 0) ::mkdir((o.working_dir + "/tovix.ini").c_str(), 0755);
    if (std::string(row.label).rfind("end of input", 0) == 0) o.stdin_bytes = "";
  });
}

}  // namespace
