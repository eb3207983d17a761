// A program run on a pseudo-terminal of its own, for end-to-end tests: the
// test types key bytes, reads what the program draws (with time-outs), sends
// signals, resizes the window and checks the terminal modes that the program
// leaves behind.
//
// The program runs in a session of its own with the pty as its controlling
// terminal and, unless redirected, as its stdin, stdout and stderr. It is the
// foreground process group of that terminal, and its group is not orphaned (a
// small keeper process is the session leader), so SIGTSTP really stops it.
//
// Nothing here asserts; every call reports failure through its result, so the
// test decides what to expect.
#ifndef TESTS_SUPPORT_PTY_SESSION_H_
#define TESTS_SUPPORT_PTY_SESSION_H_

#include <sys/types.h>
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct PtyOptions {
  std::string program;            // path of the executable (not searched in PATH)
  std::vector<std::string> args;  // argv[1..]; argv[0] is program
  // "NAME=value" entries set on top of the test's own environment
  // ("NAME=" sets an empty value); with clear_env the environment is only these.
  std::vector<std::string> env;
  bool clear_env = false;
  std::string working_dir;  // empty: the test's current directory
  int rows = 25;
  int columns = 80;
  // Redirections; each empty one is the pty. stdin_file is opened for reading
  // ("/dev/null" for no input); stdout_file and stderr_file are created or
  // truncated. stdin_bytes, when set, is fed through a pipe that is closed
  // after it (keep it under 64 KiB) and wins over stdin_file.
  std::string stdin_file;
  std::optional<std::string> stdin_bytes;
  std::string stdout_file;
  std::string stderr_file;
  // As a shell does when its job stops: the terminal's foreground becomes the
  // keeper's process group, so a SIGCONT after it continues the program in
  // the background (the shell's kill of a stopped job).
  bool shell_takes_terminal_at_stop = false;
};

class PtySession {
 public:
  // Starts the program. started() tells whether it got as far as exec; a
  // program that cannot be executed ends with status 127.
  explicit PtySession(const PtyOptions& options);
  // Kills the program (SIGKILL) if it still runs and reaps everything.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return pid_ > 0; }
  // The program's process id (the process that exec'd program).
  pid_t pid() const { return pid_; }

  // Types bytes on the terminal (what the keyboard would send). False on error.
  bool write(std::string_view bytes);

  // Reads output until `needle` occurs in what arrived after the read mark,
  // or timeout_ms passes. True when found; the mark then moves past the match.
  bool read_until(std::string_view needle, int timeout_ms);
  // Reads whatever arrives during ms milliseconds; returns those bytes and
  // moves the read mark to the end of the output.
  std::string read_for(int ms);
  // Everything the program wrote to the pty so far, and what came after the mark.
  const std::string& output() const { return output_; }
  std::string unread() const { return output_.substr(mark_); }

  // Waits up to timeout_ms until the program sleeps (state S in /proc), as it
  // does while it waits for a key; type after this when it matters that the
  // key arrives while the program waits rather than before. False on time-out.
  bool wait_sleeping(int timeout_ms);
  // Waits until the program sleeps in a read with the terminal in the wanted
  // input mode: raw (no line editing, no echo) or a line edited by the
  // program (no line editing by the terminal, its signal keys on). Looks
  // every 2 ms, timeout_ms / 2 times at the most. False when it never did.
  bool wait_reading(bool raw, int timeout_ms);

  // Sets the terminal's window size; the kernel sends SIGWINCH to the program.
  bool set_window_size(int rows, int columns);

  // Sends a signal to the program (kill(pid, sig)).
  bool send_signal(int sig);

  // Waits up to timeout_ms for the program to end, then takes in all it
  // wrote to the terminal (output() holds it whole). The raw wait status
  // (WIFEXITED/WEXITSTATUS/WIFSIGNALED/WTERMSIG apply), nullopt on time-out.
  // Once ended, later calls return the same status at once.
  std::optional<int> wait_exit(int timeout_ms);
  // The same as a shell gives it: the exit status, 128 + the signal that
  // ended the program, or -1 on time-out.
  int wait_exit_code(int timeout_ms);
  // Waits up to timeout_ms for the program to be stopped by a signal. True
  // when it is stopped (now or already since the last SIGCONT).
  bool wait_stopped(int timeout_ms);
  // Waits up to timeout_ms for the program to run again after SIGCONT.
  bool wait_continued(int timeout_ms);
  bool exited() const { return exit_status_.has_value(); }

  // The terminal's modes now (tcgetattr on the slave side, which the test
  // keeps open), or nullopt on error.
  std::optional<termios> modes() const;
  // Sets the terminal's modes (as a shell does when it takes the terminal
  // back from a stopped job). False on error.
  bool set_modes(const termios& modes);
  // Bytes typed on the terminal that nobody has read yet; -1 on error.
  int pending_input() const;
  // The modes the terminal had before the program started.
  const std::optional<termios>& initial_modes() const { return initial_modes_; }

 private:
  // Reads one event of the keeper within timeout_ms; false on time-out.
  bool next_event(int timeout_ms);
  // Reads available output for at most timeout_ms; false when nothing came.
  bool pump(int timeout_ms);

  int master_ = -1;
  int slave_ = -1;
  std::optional<termios> initial_modes_;
  int events_ = -1;  // wait statuses of the program, written by the keeper
  pid_t keeper_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  size_t mark_ = 0;
  std::optional<int> exit_status_;
  bool stopped_ = false;
};

// Equal terminal modes: every flag word, every c_cc entry and both speeds.
bool same_modes(const termios& a, const termios& b);
// The modes as readable text ("iflag=... lflag=... cc=[...]"), for failure messages.
std::string describe_modes(const termios& t);

// How many times part stands in text (overlapping ones counted).
size_t occurrences(const std::string& text, const std::string& part);

}  // namespace test_support

#endif  // TESTS_SUPPORT_PTY_SESSION_H_
