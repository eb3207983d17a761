// The whole life of one setup run: banner, questions, save, exit status.
#ifndef SETUP_DRIVER_H_
#define SETUP_DRIVER_H_

#include "setup/prompts.h"
#include "setup/settings.h"
#include "setup/settings_file.h"

// Runs the program from the built-in defaults (main has looked at the
// command line for --help and --version; nothing else in it counts).
// Returns 0 after a saved run; every abort (the save declined, a keyboard
// break, a file that cannot be written) ends the program with 255
// (failure.h). REQUIRES: setlocale(LC_CTYPE, "") has run.
int run_setup();

// The same from the values of a file (--edit): the questions offer them as
// their defaults, the directory questions offering their text; file is the
// image that the save writes the settings over, its other bytes kept, and
// read what tovix.ini was when it was read. The save reads the file again
// under the lock and writes nothing (255, with a message) when another run
// has changed it meanwhile.
int run_setup_editing(const Settings& values, const SettingsBlock& file, const CurrentFile& read);

// Clears the screen ("\x1b*"), prints the banner and the four help lines,
// empties both directories of settings and installs on_break as the
// keyboard-break handler.
void show_banner(Settings& settings);

// The keyboard-break handler: "User Break !!\n" on standard error, then the
// end of the program with 255. Does not return. The console calls it for a
// break during a whole-line read or during output; a break during a raw key
// read is an ordinary key.
void on_break(int signal_number);

// Asks the twenty questions in the table's order through prompts, each
// storing its answer into settings at once (one the table asks by condition
// only after a yes to it: the EMS pages, the temporary directory); with
// offering the directory questions offer their fields' text (--edit). Ends
// the program with 255 when the save is declined; otherwise gives the
// settings their saved backslashes and returns. On a terminal ↑ goes back to
// the question asked before, its answer offered again; a question then no
// longer asked keeps the value it had at the start.
void ask_all(Settings& settings, PromptContext& prompts, bool offering = false);

#endif  // SETUP_DRIVER_H_
