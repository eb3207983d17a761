#include "platform/terminal/console_in_wait.h"

#include <poll.h>

#include <csignal>

#include "platform/process/keyboard_break.h"
#include "platform/process/write_all.h"
#include "platform/terminal/terminal.h"

namespace platform::console_in {
namespace {

// Blocks the signals whose flags the sleeps look at (a break, a stop and
// its continuation, a resize); `old` gets the mask to sleep with. Checking
// a flag with them blocked and sleeping in ppoll with them unblocked means
// that one arriving just before the sleep is never missed.
void block_wake_signals(sigset_t& old) {
  sigset_t wake;
  sigemptyset(&wake);
  for (int sig : {SIGINT, SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&wake, sig);
  sigprocmask(SIG_BLOCK, &wake, &old);
}

}  // namespace

void sleep_on_input(const Input& input, int timeout_ms) {
  sigset_t old;
  block_wake_signals(old);
  if (!terminal::resize_or_resume_pending()) {
    pollfd p{input.fd, POLLIN, 0};
    timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    ppoll(&p, 1, timeout_ms < 0 ? nullptr : &limit, &old);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void sleep_for_line(int fd, int timeout_ms, bool new_line_first) {
  sigset_t old;
  block_wake_signals(old);
  if (terminal::resize_or_resume_pending()) {
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return;
  }
  if (keyboard_break::pending()) {
    sigprocmask(SIG_SETMASK, &old, nullptr);
    // The break message starts on a line of its own, not after the typing.
    if (new_line_first) write_all(terminal::tty_fd(), "\r\n");
    keyboard_break::end_run_if_pending();
    return;
  }
  pollfd p{fd, POLLIN, 0};
  timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  ppoll(&p, 1, timeout_ms < 0 ? nullptr : &limit, &old);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool handle_signal_flags(Input& input) {
  bool redraw = false;
  bool resumed = false;
  if (terminal::take_resized()) redraw = true;
  if (terminal::take_resumed()) {
    if (input.real_tty && terminal::in_raw()) terminal::enter_raw();
    redraw = true;
    resumed = true;
  }
  if (redraw && input.draw_handler) input.draw_handler(true);
  if (resumed && input.resume_handler) input.resume_handler();
  return resumed;
}

}  // namespace platform::console_in
