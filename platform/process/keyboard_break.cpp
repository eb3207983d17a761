/*
 * Splits a break in two: the signal side only sets a flag, and normal code later takes it and runs
 * the handler.
 */
#include "platform/process/keyboard_break.h"

#include <csignal>

namespace platform::keyboard_break {
namespace {

volatile sig_atomic_t catching = 0;
volatile sig_atomic_t noted = 0;
void (*break_handler)(int) = nullptr;

}  // namespace

void set_handler(void (*handler)(int)) {
  break_handler = handler;
  catching = handler != nullptr ? 1 : 0;
}

bool note_from_signal() {
  if (!catching) return false;
  noted = 1;
  return true;
}

bool pending() { return noted != 0; }

bool end_run_if_pending() {
  if (!noted) return false;
  // Cleared first, so a handler that returns does not meet the same break again.
  noted = 0;
  if (void (*handler)(int) = break_handler) handler(SIGINT);
  return true;
}

}  // namespace platform::keyboard_break
