#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/process/exit_cleanup.h"
#include "platform/process/keyboard_break.h"
#include "platform/process/run_limits.h"
#include "platform/process/write_all.h"

namespace platform::terminal {
namespace {

// Everything the signal handlers touch is plain static storage, filled in
// before any handler is installed.
bool g_initialised = false;
bool g_stdin_tty = false;
bool g_stdout_tty = false;
int g_tty_fd = -1;
bool g_saved_valid = false;
termios g_saved{};       // the modes the program found
termios g_raw_modes{};   // the same with raw input
termios g_held_modes{};  // between key reads: no echo, no line editing, signal keys on
int g_saved_flags = -1;  // file status flags of standard input

volatile sig_atomic_t g_raw_applied = 0;  // the terminal is in raw mode now
volatile sig_atomic_t g_raw_wanted = 0;   // the program wants raw mode (kept over a stop)
volatile sig_atomic_t g_held = 0;         // keys are held between raw reads
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_resumed = 0;
// The program has taken the terminal's modes (raw or held keys) at least
// once: on its ways out the keys typed ahead are discarded.
volatile sig_atomic_t g_modes_taken = 0;
// Set by a stop, which gives the terminal back; cleared when the program
// continues in the foreground. A program continued only to be ended (the
// shell's kill of a stopped job) leaves the terminal to the shell.
volatile sig_atomic_t g_given_back = 0;
volatile sig_atomic_t g_line_open = 0;  // the terminal's cursor stands after text

// Keys read from the terminal at a stop, before the shell could read them,
// for the console input to take when the program goes on. The terminal's
// own input queue holds no more than this.
constexpr size_t STASH_CAPACITY = 4096;
char g_stash[STASH_CAPACITY];
volatile sig_atomic_t g_stash_length = 0;

constexpr size_t RESTORE_CAPACITY = 256;
char g_restore_bytes[RESTORE_CAPACITY];
volatile sig_atomic_t g_restore_length = 0;

// Every catchable signal whose default action ends the process and that no
// fault raises; the real-time signals, which end it too, are added at init.
// (SIGXFSZ is caught by the run's limits, which hand the one another process
// sends to on_terminate.)
constexpr int TERMINATING_SIGNALS[] = {SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGUSR1,
                                       SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                       SIGPWR,  SIGIO,   SIGSTKFLT};
// Crash signals hand over to whatever handler was there before ours (a
// sanitizer's, or the default) once the terminal is back.
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
struct sigaction g_previous[NSIG];
alignas(16) char g_alt_stack[64 * 1024];

// tcsetattr from a background process group raises SIGTTOU. Restoring must
// never stop the program, so there SIGTTOU is blocked; taking raw mode from
// the background stops the program until it is in the foreground again, as
// job control means it to.
void set_modes(const termios& modes, bool may_stop) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  if (!may_stop) sigprocmask(SIG_BLOCK, &block, &old);
  while (tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
  if (!may_stop) sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool in_foreground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

// What typed-ahead keys the terminal holds, read into the stash (no read
// blocks: only what is there is asked for). Only in the modes the program
// set, where the terminal hands out single bytes.
void stash_pending_input() {
  if (!g_saved_valid || !(g_raw_applied || g_held) || !in_foreground()) return;
  for (;;) {
    int ready = 0;
    const auto length = static_cast<size_t>(g_stash_length);
    if (ioctl(STDIN_FILENO, FIONREAD, &ready) != 0 || ready <= 0 || length >= STASH_CAPACITY)
      return;
    size_t want = STASH_CAPACITY - length;
    if (static_cast<size_t>(ready) < want) want = static_cast<size_t>(ready);
    ssize_t n = ::read(STDIN_FILENO, g_stash + length, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    g_stash_length = static_cast<sig_atomic_t>(length + static_cast<size_t>(n));
  }
}

// How the terminal is given back: for a stop (the typed-ahead keys were
// taken into the stash), at the end, or at an end by a signal (which first
// ends a line that stands open, so the shell's prompt starts a line of its own).
enum class Way { STOP, EXIT, SIGNAL };

// Cooked modes, file flags and the restore sequence; keeps g_raw_wanted.
// After a stop that no continuation in the foreground followed, the shell
// owns the terminal: nothing is touched.
void put_back(Way way) {
  if (g_given_back) return;
  if (g_saved_valid) {
    set_modes(g_saved, false);
    if (g_saved_flags >= 0) fcntl(STDIN_FILENO, F_SETFL, g_saved_flags);
    // Keys typed ahead never reach the shell.
    if (way != Way::STOP && g_modes_taken && in_foreground()) {
      sigset_t block, old;
      sigemptyset(&block);
      sigaddset(&block, SIGTTOU);
      sigprocmask(SIG_BLOCK, &block, &old);
      tcflush(STDIN_FILENO, TCIFLUSH);
      sigprocmask(SIG_SETMASK, &old, nullptr);
    }
  }
  g_raw_applied = 0;
  if (g_tty_fd < 0) return;
  if (way == Way::SIGNAL && g_line_open) {
    // The modes put back turn a line feed into CR LF where the user has them so.
    const bool crlf = g_saved_valid && (g_saved.c_oflag & OPOST) && (g_saved.c_oflag & ONLCR);
    platform::write_all(g_tty_fd, crlf ? "\n" : "\r\n");
  }
  if (g_restore_length > 0) {
    platform::write_all(g_tty_fd,
                        std::string_view(g_restore_bytes, static_cast<size_t>(g_restore_length)));
  }
}

void unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void on_terminate(int sig) {
  int saved_errno = errno;
  put_back(Way::SIGNAL);
  g_raw_wanted = 0;
  exit_cleanup::remove_temp_file();
  signal(sig, SIG_DFL);
  unblock(sig);
  raise(sig);
  errno = saved_errno;
}

// A break the program catches is only noted; otherwise SIGINT ends it.
void on_interrupt(int sig) {
  if (!keyboard_break::note_from_signal()) on_terminate(sig);
}

void on_crash(int sig, siginfo_t* info, void*) {
  put_back(Way::SIGNAL);
  exit_cleanup::remove_temp_file();
  sigaction(sig, &g_previous[sig], nullptr);
  // A fault comes back by itself when the instruction runs again; the others,
  // and a fault signal that was sent (kill, sigqueue, tgkill: no fault will
  // come back), are raised again, delivered as soon as this handler returns.
  bool sent = info != nullptr && info->si_code <= 0;
  if (sent || sig == SIGABRT || sig == SIGTRAP || sig == SIGSYS) raise(sig);
}

void on_stop(int sig) {
  int saved_errno = errno;
  stash_pending_input();
  put_back(Way::STOP);
  g_given_back = 1;
  signal(sig, SIG_DFL);
  unblock(sig);
  raise(sig);  // stops here until SIGCONT
  struct sigaction action {};
  action.sa_handler = on_stop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
  errno = saved_errno;
}

void on_continue(int) {
  int saved_errno = errno;
  // Only a foreground program may take the terminal; in the background the
  // console input puts raw mode back when it next reads.
  if (in_foreground()) g_given_back = 0;
  if (g_raw_wanted && g_saved_valid && in_foreground()) {
    set_modes(g_raw_modes, false);
    g_raw_applied = 1;
  } else if (g_held && g_saved_valid && in_foreground()) {
    set_modes(g_held_modes, false);
  }
  g_resumed = 1;
  errno = saved_errno;
}

void on_resize(int) { g_resized = 1; }

void install(int sig, void (*handler)(int), int flags, bool keep_ignored) {
  struct sigaction previous {};
  sigaction(sig, nullptr, &previous);
  // A signal that the parent set to be ignored (nohup, a background job)
  // stays ignored.
  if (keep_ignored && previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

void install_crash_handlers() {
  stack_t stack{};
  stack.ss_sp = g_alt_stack;
  stack.ss_size = sizeof g_alt_stack;
  sigaltstack(&stack, nullptr);
  for (int sig : CRASH_SIGNALS) {
    sigaction(sig, nullptr, &g_previous[sig]);
    struct sigaction action {};
    action.sa_sigaction = on_crash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_SIGINFO;
    sigaction(sig, &action, nullptr);
  }
}

void restore_at_exit() { restore(); }

}  // namespace

void init_streams() {
  g_stdin_tty = isatty(STDIN_FILENO) == 1;
  g_stdout_tty = isatty(STDOUT_FILENO) == 1;
}

void init() {
  if (g_initialised) return;
  g_initialised = true;
  init_streams();
  g_tty_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (g_stdin_tty && tcgetattr(STDIN_FILENO, &g_saved) == 0) {
    g_saved_valid = true;
    g_saved_flags = fcntl(STDIN_FILENO, F_GETFL);
    g_raw_modes = g_saved;
    g_raw_modes.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    g_raw_modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // A signal key keeps the keys typed before it: a stop takes them into
    // the stash, an end discards them (put_back).
    g_raw_modes.c_lflag |= NOFLSH;
    g_raw_modes.c_cflag = (g_raw_modes.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    g_raw_modes.c_cc[VMIN] = 1;
    g_raw_modes.c_cc[VTIME] = 0;
    g_held_modes = g_raw_modes;
    g_held_modes.c_lflag |= ISIG;
  }
  std::atexit(restore_at_exit);
  for (int sig : TERMINATING_SIGNALS) install(sig, on_terminate, SA_RESTART, true);
  run_limits::set_sent_file_size_signal_handler(on_terminate);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, on_terminate, SA_RESTART, true);
  install(SIGINT, on_interrupt, 0, true);  // no SA_RESTART: a blocked read returns EINTR
  install(SIGTSTP, on_stop, SA_RESTART, true);
  install(SIGCONT, on_continue, SA_RESTART, false);
  install(SIGWINCH, on_resize, SA_RESTART, false);
  install_crash_handlers();
}

bool stdin_is_tty() { return g_stdin_tty; }

bool stdout_is_tty() { return g_stdout_tty; }

int tty_fd() { return g_tty_fd; }

void enter_raw() {
  if (!g_saved_valid) return;
  g_raw_wanted = 1;
  g_modes_taken = 1;
  if (!g_raw_applied) {
    set_modes(g_raw_modes, true);
    g_raw_applied = 1;
  }
}

void leave_raw() {
  if (!g_saved_valid) return;
  g_raw_wanted = 0;
  if (g_raw_applied) {
    set_modes(g_held ? g_held_modes : g_saved, false);
    g_raw_applied = 0;
  }
}

void set_signal_keys(bool on) {
  if (!g_saved_valid) return;
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);  // the handlers read g_raw_modes
  if (on) {
    g_raw_modes.c_lflag |= (g_saved.c_lflag & ISIG);
  } else {
    g_raw_modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (g_raw_applied) set_modes(g_raw_modes, true);
}

void set_keys_held(bool on) {
  if (!g_saved_valid) return;
  g_held = on ? 1 : 0;
  if (on) g_modes_taken = 1;
  if (!g_raw_applied) set_modes(on ? g_held_modes : g_saved, false);
}

bool keys_held() { return g_held != 0; }

bool in_raw() { return g_raw_wanted != 0; }

void suspend() {
  kill(0, SIGTSTP);
  // Where no stop comes (an orphaned process group, SIGTSTP ignored) the
  // program goes on at once, in the modes it had before.
  if (g_saved_valid && in_foreground()) {
    if (g_raw_wanted && !g_raw_applied) {
      set_modes(g_raw_modes, false);
      g_raw_applied = 1;
    } else if (!g_raw_wanted && g_held) {
      set_modes(g_held_modes, false);
    }
  }
}

void restore() {
  g_raw_wanted = 0;
  put_back(Way::EXIT);
}

void set_line_open(bool open) { g_line_open = open ? 1 : 0; }

size_t take_stashed_input(char* buffer, size_t capacity) {
  if (g_stash_length == 0) return 0;  // a stop that fills it now is seen next time
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);  // a stop may fill the stash
  auto n = static_cast<size_t>(g_stash_length);
  if (n > capacity) n = capacity;
  std::memcpy(buffer, g_stash, n);
  std::memmove(g_stash, g_stash + n, static_cast<size_t>(g_stash_length) - n);
  g_stash_length = static_cast<sig_atomic_t>(static_cast<size_t>(g_stash_length) - n);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return n;
}

void set_restore_sequence(std::string_view bytes) {
  size_t n = bytes.size() < RESTORE_CAPACITY ? bytes.size() : RESTORE_CAPACITY;
  // No handler may run while the bytes are half copied.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  std::memcpy(g_restore_bytes, bytes.data(), n);
  g_restore_length = static_cast<sig_atomic_t>(n);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

Size size() {
  winsize ws{};
  for (int fd : {g_tty_fd, STDOUT_FILENO, STDIN_FILENO}) {
    if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      return {ws.ws_row, ws.ws_col};
    }
  }
  return {25, 80};
}

bool take_resized() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

bool take_resumed() {
  if (!g_resumed) return false;
  g_resumed = 0;
  return true;
}

bool resize_or_resume_pending() { return g_resized != 0 || g_resumed != 0; }

}  // namespace platform::terminal
