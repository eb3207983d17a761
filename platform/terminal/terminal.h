// The one owner of terminal state: which standard streams are terminals, the
// saved modes, raw mode while keys are read, and the restore that every way
// out reaches (normal end, exit, every catchable signal whose default action
// ends the program, crash signals, SIGTSTP then SIGCONT). A terminating
// signal restores and then takes its default action, so the program ends by
// that signal; a crash signal sent with kill ends it the same way. Both
// first run the exit cleanup (exit_cleanup.h). A program stopped and then
// continued only to be ended, not in the foreground (the shell's kill of a
// stopped job: SIGTERM, then SIGCONT), leaves the terminal alone: it was
// given back at the stop and the shell owns it now.
#ifndef PLATFORM_TERMINAL_H_
#define PLATFORM_TERMINAL_H_

#include <cstddef>
#include <string_view>

namespace platform::terminal {

// The one start: saves the terminal's state, registers restore() with
// atexit and installs the signal handlers. Each program's entry point calls
// it first, once (again it does nothing). Before it no stream is a terminal,
// there is no controlling terminal, the modes are left alone and no signal
// is caught.
void init();

// The start of a run that never takes the terminal over (output that goes
// out as it is, a help text): only looks at which standard streams are
// terminals. Nothing is saved or registered, no handler installed, no
// controlling terminal opened; a signal does what it does by default. A
// later init() makes the whole start.
void init_streams();

bool stdin_is_tty();
bool stdout_is_tty();
// The controlling terminal, opened read/write, or -1 when there is none.
int tty_fd();

// Raw mode (no echo, no line editing, no signal keys: Ctrl-C and Ctrl-Z are
// the bytes 3 and 26, unless set_signal_keys is on) on the input terminal,
// and back to the saved modes.
// Output processing is left as it was. Both do nothing when input is not a
// terminal. After a stop (SIGTSTP) raw mode comes back by itself on SIGCONT.
void enter_raw();
void leave_raw();
bool in_raw();

// Stops the program as the terminal's suspend key does (SIGTSTP to its
// process group): the terminal is restored while it is stopped and raw mode
// comes back when it continues. For a Ctrl-Z read as a byte in raw mode.
void suspend();

// While on, raw mode keeps the terminal's signal keys as the user has them
// (Ctrl-C interrupts, Ctrl-\ quits, Ctrl-Z suspends), for a full-screen
// program that has no use for those bytes. Off by default; takes effect at
// once when raw mode is on.
void set_signal_keys(bool on);

// Between raw key reads, keys typed ahead are held as they are: no echo and
// no line editing (so a RET stays CR and a Backspace waits for the line
// editor), while the signal keys still work. Raw mode and line reads take
// the terminal as they need it and come back to this. Off by default.
void set_keys_held(bool on);
bool keys_held();

// Puts back everything saved: termios, file status flags, then the restore
// sequence below. Idempotent and async-signal-safe.
void restore();
// Whether the terminal's cursor stands after text on its line (a question
// waiting for its answer): an end by a signal then ends the line before
// anything else, so that the shell's prompt starts a line of its own.
void set_line_open(bool open);

// Keys that were typed ahead when the program stopped: a stop reads what the
// terminal holds (in raw mode or with keys held; the signal keys do not
// discard it), so that the shell does not get it and the program acts on
// it when it goes on. Takes up to capacity bytes of them, in order; the
// number taken. Every way out discards the keys typed ahead instead.
size_t take_stashed_input(char* buffer, size_t capacity);

// Bytes restore() writes to the terminal (show the cursor, ...), kept in
// static storage. Set by the display when it changes the terminal.
void set_restore_sequence(std::string_view bytes);

struct Size {
  int rows;
  int columns;
};
// Size of the controlling terminal; {25, 80} when unknown.
Size size();

// Flags set by the signal handlers, cleared when taken. (The keyboard
// break's flag is keyboard_break's.)
bool take_resized();  // SIGWINCH
bool take_resumed();  // back from SIGTSTP
// A resize or a resume has come and not been taken yet (the flags stay).
bool resize_or_resume_pending();

}  // namespace platform::terminal

#endif  // PLATFORM_TERMINAL_H_
