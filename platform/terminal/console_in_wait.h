// The console input's sleeps, private to console_in: waiting on the input
// with no CPU used, woken early by a signal and never missing one that
// comes just before the sleep, and what is done after a resize or a resume
// (the redraw, raw mode put back, the resume handler). Nothing outside
// console_in includes this.
#ifndef PLATFORM_CONSOLE_IN_WAIT_H_
#define PLATFORM_CONSOLE_IN_WAIT_H_

#include "platform/terminal/console_in_queue.h"

namespace platform::console_in {

// Sleeps until the input has something or timeout_ms passes (-1: no limit),
// unless a resize or a resume waits to be taken. A signal ends the sleep early.
void sleep_on_input(const Input& input, int timeout_ms);

// Sleeps until fd is readable or a signal comes. A keyboard break that comes
// before or while it sleeps runs the break handler (after a new line on the
// terminal when new_line_first); a resize or a resume that came before it
// ends it at once. timeout_ms -1: no limit.
void sleep_for_line(int fd, int timeout_ms, bool new_line_first);

// Redraws after a resize or a resume, and after a resume runs the resume
// handler. True when the program has come back from a stop.
bool handle_signal_flags(Input& input);

}  // namespace platform::console_in

#endif  // PLATFORM_CONSOLE_IN_WAIT_H_
