/*
 * One shared pointer holds the path that the signal handler unlinks before the signal's default
 * action ends the process.
 */
#include "platform/process/exit_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace platform::exit_cleanup {
namespace {

const char* volatile temp_file = nullptr;

void on_ending_signal(int sig) {
  const int saved_errno = errno;
  remove_temp_file();
  signal(sig, SIG_DFL);
  // The signal is blocked while its own handler runs; without unblocking, raise would leave it
  // pending until the return.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  errno = saved_errno;
}

}  // namespace

void set_temp_file(const char* path) { temp_file = path; }

void remove_on_ending_signals() {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE}) {
    struct sigaction previous {};
    sigaction(sig, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
  }
}

void remove_temp_file() {
  // Reads the volatile pointer once, so the value tested is the one unlinked.
  if (const char* temp = temp_file) unlink(temp);
}

}  // namespace platform::exit_cleanup
