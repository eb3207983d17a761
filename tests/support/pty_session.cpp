/*
 * Two forks put the program on its pseudo-terminal: the test forks a keeper that leads a new
 * session, and the keeper forks the program into a process group of its own. One pipe carries the
 * keeper's reports back, first the program's pid, which the constructor reads, then raw wait
 * statuses, which next_event turns into exit_status_ and stopped_. Terminal output takes another
 * path: pump appends it to output_, and mark_ divides what earlier reads have passed from what is
 * still to be searched. The test holds the slave side open too, so the modes can be checked after
 * the program has ended.
 */
#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as no limit. Less than a millisecond left
// is cut to 0 and counts as expired.
int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool write_fully(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The end of the data before size bytes is a failure too, which is how a keeper that has gone
// shows up to the readers of its pipe.
bool read_fully(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The environment of the program, built before fork.
std::vector<std::string> build_env(const PtyOptions& options) {
  std::vector<std::string> env;
  if (!options.clear_env) {
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  }
  for (const std::string& entry : options.env) {
    std::string name = entry.substr(0, entry.find('='));
    // The '=' is part of the comparison: "TERM=dumb" removes entries that begin with "TERM=" and
    // leaves "TERMINFO=..." alone. Removing before adding keeps one entry for a name, the last one
    // given.
    std::erase_if(
        env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    env.push_back(entry);
  }
  return env;
}

// The result points into the strings themselves, so they must outlive it and stay unchanged. The
// closing null is what execve needs at the end of argv and envp.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

[[noreturn]] void child_fail(const char* what) {
  // stderr may already be the pty or a file; say why before giving up.
  char buffer[256];
  int n = std::snprintf(buffer, sizeof buffer, "pty_session: %s: %s\n", what, std::strerror(errno));
  if (n > 0) write_fully(2, buffer, static_cast<size_t>(n));
  // _exit, not exit: this is a forked copy of the test process, whose exit handlers and unflushed
  // stdio buffers must not run a second time here.
  _exit(127);
}

void redirect(const std::string& path, int flags, int target) {
  if (path.empty()) return;
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) child_fail(path.c_str());
  if (dup2(fd, target) < 0) child_fail("dup2");
  ::close(fd);
}

// The program itself, after the second fork: own process group, foreground of
// the terminal, default signal handling, then exec.
[[noreturn]] void run_program(const PtyOptions& options, int slave, int stdin_pipe, char** argv,
                              char** envp) {
  if (setpgid(0, 0) < 0) child_fail("setpgid");
  // The new group is still in the background, where tcsetpgrp raises SIGTTOU and would stop the
  // process. The loop below restores the default, since an ignored signal stays ignored across
  // exec, as a blocked one stays blocked.
  signal(SIGTTOU, SIG_IGN);
  if (tcsetpgrp(slave, getpid()) < 0) child_fail("tcsetpgrp");
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  // The copies made by dup2 lose the close-on-exec flag, so they survive execve. The pty goes on
  // all three first, and the redirections then replace single ones.
  for (int fd = 0; fd <= 2; ++fd) {
    if (dup2(slave, fd) < 0) child_fail("dup2");
  }
  if (stdin_pipe >= 0) {
    if (dup2(stdin_pipe, 0) < 0) child_fail("dup2");
  } else {
    redirect(options.stdin_file, O_RDONLY, 0);
  }
  redirect(options.stdout_file, O_WRONLY | O_CREAT | O_TRUNC, 1);
  redirect(options.stderr_file, O_WRONLY | O_CREAT | O_TRUNC, 2);
  if (slave > 2) ::close(slave);
  if (stdin_pipe > 2) ::close(stdin_pipe);
  // Comes after the redirections, so their relative paths start from the test's directory, while a
  // relative program path starts from working_dir.
  if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) < 0) {
    child_fail(options.working_dir.c_str());
  }
  execve(argv[0], argv, envp);
  child_fail(argv[0]);
}

// The session leader: makes the pty its controlling terminal, starts the
// program and reports each change of its state (wait status) on `events`.
[[noreturn]] void run_keeper(const PtyOptions& options, int slave, int stdin_pipe, int events,
                             char** argv, char** envp) {
  // The order matters: only a session leader without a controlling terminal can acquire one with
  // TIOCSCTTY.
  if (setsid() < 0) child_fail("setsid");
  if (ioctl(slave, TIOCSCTTY, 0) < 0) child_fail("TIOCSCTTY");
  pid_t pid = fork();
  if (pid < 0) child_fail("fork");
  if (pid == 0) {
    ::close(events);
    run_program(options, slave, stdin_pipe, argv, envp);
  }
  setpgid(pid, pid);  // also in the child: whichever runs first
  const int terminal = options.shell_takes_terminal_at_stop ? slave : -1;
  if (terminal < 0) ::close(slave);
  if (stdin_pipe >= 0) ::close(stdin_pipe);
  // The keeper must outlive nothing of the test: it ends with the program.
  signal(SIGHUP, SIG_IGN);
  // When the keeper's group holds the foreground after a stop, the terminal's signal keys reach
  // the keeper, which must live on to report the program's end.
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  signal(SIGTSTP, SIG_IGN);
  // The pid goes out before any status, as the constructor expects it to be first in the pipe.
  write_fully(events, &pid, sizeof pid);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WUNTRACED | WCONTINUED);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) _exit(1);
    // The terminal is taken before the stop is reported, so a test that has seen the stop finds
    // the foreground already changed. SIGTTOU is ignored because the keeper calls from the
    // background.
    if (WIFSTOPPED(status) && terminal >= 0) {
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(terminal, getpgrp());
    }
    write_fully(events, &status, sizeof status);
    if (WIFEXITED(status) || WIFSIGNALED(status)) _exit(0);
  }
}

}  // namespace

// A step that fails returns early with pid_ still -1, so started() is false and the waits return
// without a program to watch.
PtySession::PtySession(const PtyOptions& options) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) < 0 || unlockpt(master_) < 0) return;
  const char* slave_name = ptsname(master_);
  if (slave_name == nullptr) return;
  // Holding this side open also keeps reads on the master from failing once the program has closed
  // its own descriptors. O_NOCTTY leaves the terminal free for the keeper's session.
  slave_ = ::open(slave_name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) return;
  // Size and modes are settled before the fork, so the program starts with the right window and
  // initial_modes_ holds nothing it changed.
  set_window_size(options.rows, options.columns);
  initial_modes_ = modes();

  int stdin_fds[2] = {-1, -1};
  if (options.stdin_bytes && pipe2(stdin_fds, O_CLOEXEC) < 0) return;
  int event_fds[2];
  if (pipe2(event_fds, O_CLOEXEC) < 0) return;

  std::vector<std::string> arg_strings{options.program};
  arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env_strings = build_env(options);
  std::vector<char*> argv = pointers(arg_strings);
  std::vector<char*> envp = pointers(env_strings);

  keeper_ = fork();
  if (keeper_ < 0) return;
  if (keeper_ == 0) {
    ::close(master_);
    ::close(event_fds[0]);
    // The keeper never calls exec, so close-on-exec would not close this copy, and with it open
    // the program would never see the end of its input.
    if (stdin_fds[1] >= 0) ::close(stdin_fds[1]);
    run_keeper(options, slave_, stdin_fds[0], event_fds[1], argv.data(), envp.data());
  }
  ::close(event_fds[1]);
  events_ = event_fds[0];
  if (stdin_fds[0] >= 0) {
    ::close(stdin_fds[0]);
    write_fully(stdin_fds[1], options.stdin_bytes->data(), options.stdin_bytes->size());
    ::close(stdin_fds[1]);
  }
  // If the keeper fails before it sends the pid, its end of the pipe closes and this read returns
  // false instead of waiting for ever.
  pid_t pid = -1;
  if (read_fully(events_, &pid, sizeof pid)) pid_ = pid;
}

PtySession::~PtySession() {
  if (pid_ > 0 && !exit_status_) {
    kill(pid_, SIGKILL);
    kill(pid_, SIGCONT);
    // The program is the keeper's child, so its end is learnt from the events; each one gets up to
    // 5 seconds. Only the keeper itself is reaped here.
    while (!exit_status_ && next_event(5000)) {
    }
  }
  if (keeper_ > 0) {
    int status;
    while (waitpid(keeper_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  for (int fd : {master_, slave_, events_}) {
    if (fd >= 0) ::close(fd);
  }
}

bool PtySession::write(std::string_view bytes) {
  return master_ >= 0 && write_fully(master_, bytes.data(), bytes.size());
}

// One call makes at most one read of up to 4096 bytes, so callers loop to drain the terminal.
// Time-out, error and end all give false.
bool PtySession::pump(int timeout_ms) {
  if (master_ < 0) return false;
  pollfd p{master_, POLLIN, 0};
  int r = poll(&p, 1, timeout_ms);
  if (r <= 0 || !(p.revents & POLLIN)) return false;
  char buffer[4096];
  ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool PtySession::read_until(std::string_view needle, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Each round searches again from the mark, so a needle split between two reads is found. With
    // "abcabc" and the needle "bc", the first call leaves the mark at 3 and the second at 6.
    size_t at = output_.find(needle, mark_);
    if (at != std::string::npos) {
      mark_ = at + needle.size();
      return true;
    }
    int left = remaining_ms(deadline);
    if (left == 0) return false;
    pump(left);
  }
}

// Returns only what arrives during this call. Older unread bytes are not in the result, yet the
// mark moves past them as well.
std::string PtySession::read_for(int ms) {
  size_t start = output_.size();
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (int left = ms; left > 0; left = remaining_ms(deadline)) pump(left);
  while (pump(0)) {
  }
  mark_ = output_.size();
  return output_.substr(start);
}

bool PtySession::wait_sleeping(int timeout_ms) {
  if (pid_ <= 0) return false;
  std::string path = "/proc/" + std::to_string(pid_) + "/stat";
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (FILE* f = std::fopen(path.c_str(), "r")) {
      char buffer[512] = {};
      size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
      std::fclose(f);
      // "pid (name) S ...": the state follows the last ')'.
      std::string_view stat(buffer, n);
      // The name may itself hold spaces and parentheses: in "42 (a) b) S 1" the last ')' is at 8
      // and the state at 10.
      size_t close = stat.rfind(')');
      if (close != std::string_view::npos && close + 2 < stat.size() && stat[close + 2] == 'S') {
        return true;
      }
    }
    if (remaining_ms(deadline) == 0) return false;
    usleep(1000);
  }
}

bool PtySession::wait_reading(bool raw, int timeout_ms) {
  // Counts rounds, not elapsed time: a timeout_ms of 100 gives 50 rounds, and one with the right
  // mode may spend about 50 ms more in wait_sleeping.
  for (int waited = 0; waited < timeout_ms; waited += 2) {
    auto now = modes();
    // Raw needs ICANON and ECHO both off; the other mode needs ICANON off with ISIG on.
    bool in_mode = now && (raw ? (now->c_lflag & (ICANON | ECHO)) == 0
                               : (now->c_lflag & (ICANON | ISIG)) == ISIG);
    if (in_mode && wait_sleeping(50)) return true;
    usleep(2000);
  }
  return false;
}

bool PtySession::set_window_size(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  return master_ >= 0 && ioctl(master_, TIOCSWINSZ, &size) == 0;
}

// Once the end is known the keeper has reaped the program and its pid may belong to another
// process. A pid_ of -1 must not reach kill either, where it means every process that may be
// signalled.
bool PtySession::send_signal(int sig) { return pid_ > 0 && !exit_status_ && kill(pid_, sig) == 0; }

bool PtySession::next_event(int timeout_ms) {
  if (events_ < 0) return false;
  pollfd p{events_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  int status;
  // The keeper has gone: closing the pipe makes later calls return false at once instead of
  // polling it again.
  if (!read_fully(events_, &status, sizeof status)) {
    ::close(events_);
    events_ = -1;
    return false;
  }
  if (WIFEXITED(status) || WIFSIGNALED(status)) {
    exit_status_ = status;
  } else if (WIFSTOPPED(status)) {
    stopped_ = true;
  } else if (WIFCONTINUED(status)) {
    stopped_ = false;
  }
  return true;
}

std::optional<int> PtySession::wait_exit(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // Stops and continues met on the way update stopped_ as well. With no time left, events already
  // in the pipe are still taken.
  while (!exit_status_ && next_event(remaining_ms(deadline))) {
  }
  // Everything the program wrote before it ended is on the terminal now:
  // taken in, so that output() holds it whole.
  if (exit_status_) {
    while (pump(0)) {
    }
  }
  return exit_status_;
}

bool PtySession::wait_stopped(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // stopped_ changes only when an event is read, so after SIGCONT call wait_continued before
  // waiting for the next stop.
  while (!stopped_ && !exit_status_ && next_event(remaining_ms(deadline))) {
  }
  return stopped_;
}

bool PtySession::wait_continued(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (stopped_ && !exit_status_ && next_event(remaining_ms(deadline))) {
  }
  // True at once for a program that was never stopped, false for one that has ended.
  return !stopped_ && !exit_status_;
}

std::optional<termios> PtySession::modes() const {
  termios t{};
  if (slave_ < 0 || tcgetattr(slave_, &t) != 0) return std::nullopt;
  return t;
}

bool PtySession::set_modes(const termios& modes) {
  return slave_ >= 0 && tcsetattr(slave_, TCSANOW, &modes) == 0;
}

// While the terminal edits lines itself (ICANON), Linux counts only finished lines here.
int PtySession::pending_input() const {
  int n = 0;
  if (slave_ < 0 || ioctl(slave_, FIONREAD, &n) != 0) return -1;
  return n;
}

// Compared field by field, since a memcmp of the whole struct would also take in padding bytes.
bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describe_modes(const termios& t) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "iflag=%#o oflag=%#o cflag=%#o lflag=%#o cc=[",
                static_cast<unsigned>(t.c_iflag), static_cast<unsigned>(t.c_oflag),
                static_cast<unsigned>(t.c_cflag), static_cast<unsigned>(t.c_lflag));
  std::string out = buffer;
  for (size_t i = 0; i < NCCS; ++i) {
    std::snprintf(buffer, sizeof buffer, i == 0 ? "%u" : " %u", static_cast<unsigned>(t.c_cc[i]));
    out += buffer;
  }
  return out + "]";
}

int PtySession::wait_exit_code(int timeout_ms) {
  std::optional<int> status = wait_exit(timeout_ms);
  if (!status) return -1;
  // An exit with 3 gives 3, and an end by SIGKILL (9) gives 137. Neither can be taken for the -1
  // of a time-out.
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Stepping by one finds overlaps: "aa" stands twice in "aaa". An empty part matches at every
  // position and at the end, giving text.size() + 1.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace test_support
