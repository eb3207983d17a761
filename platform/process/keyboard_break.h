// The keyboard break (SIGINT, Ctrl-C) in one place: the flag the signal
// handler sets, and the program's break handler run for it in normal context
// by the console input, by the programs' output, and noticed by a file
// replacement, which gives up before its commit point.
#ifndef PLATFORM_KEYBOARD_BREAK_H_
#define PLATFORM_KEYBOARD_BREAK_H_

namespace platform::keyboard_break {

// The handler a keyboard break runs (with SIGINT), in normal context;
// nullptr for none. While one is set a SIGINT only notes the break; while
// none is (the start) SIGINT ends the program like SIGTERM. Either way a
// SIGINT interrupts a blocked read. The terminal's signal handlers must be
// installed (terminal::init) for a SIGINT to be caught at all.
void set_handler(void (*handler)(int));

// For the SIGINT handler: true (and the break noted) while a handler is set,
// false when the signal is to end the program. Async-signal-safe.
bool note_from_signal();

// A break has come and not been taken yet.
bool pending();

// May not return: if a break came since the last call, takes it and runs the
// handler, which ends the run (only a test's handler comes back, and then
// this is true). False when no break came.
bool end_run_if_pending();

}  // namespace platform::keyboard_break

#endif  // PLATFORM_KEYBOARD_BREAK_H_
