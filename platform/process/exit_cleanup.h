// What is left to clean up however the run ends: the temporary file of a
// replacement in progress. File replacement registers it; the terminal's
// signal handlers, which end the run, remove it.
#ifndef PLATFORM_EXIT_CLEANUP_H_
#define PLATFORM_EXIT_CLEANUP_H_

namespace platform::exit_cleanup {

// A file to unlink if a signal ends the program while it exists, or nullptr.
// The string must stay alive while it is registered.
void set_temp_file(const char* path);

// Unlinks the registered file, if any. Async-signal-safe: for the handlers of
// the signals that end the program.
void remove_temp_file();

// For a run that writes a file without taking the terminal (whose own
// handlers, terminal::init, do this too): SIGTERM, SIGHUP, SIGINT, SIGQUIT
// and SIGPIPE remove the registered file, then end the program by that
// signal as they would have. A signal the parent set to be ignored stays
// ignored. Call it once, before the first replacement.
void remove_on_ending_signals();

}  // namespace platform::exit_cleanup

#endif  // PLATFORM_EXIT_CLEANUP_H_
