// The whole life of one setup run: banner, questions, save, exit status.
#ifndef SETUP_DRIVER_H_
#define SETUP_DRIVER_H_

#include "setup/settings.h"

// Runs the program from the built-in defaults (main has looked at the
// command line for --help and --version; nothing else in it counts).
// Returns 0 after a saved run; every abort (the save declined, a keyboard
// break, a file that cannot be written) ends the program with 255.
int run_setup();

// Makes memory that runs out at any allocation of the run end it as every
// abort does: its message on standard error and 255, the old settings file
// untouched. The first thing main does.
void set_memory_report();

// The same from the values of a file (--edit): the questions offer them as
// their defaults, the directory questions offering their text; file is the
// image that the save writes the settings over, its other bytes kept.
int run_setup_editing(const Settings& values, const SettingsBlock& file);

// Clears the screen ("\x1b*"), prints the banner and the four help lines,
// empties both directories and installs on_break as the keyboard-break
// handler.
void show_banner();

// The keyboard-break handler: "User Break !!\n" on standard error, then the
// end of the program with 255. Does not return. The console calls it for a
// break during a whole-line read or during output; a break during a raw key
// read is an ordinary key.
void on_break(int signal_number);

// Asks the twenty questions in the table's order, each storing its answer
// into settings at once (one the table asks by condition only after a yes
// to it: the EMS pages, the temporary directory). Ends the program with 255
// when the save is declined; otherwise gives the settings their saved
// backslashes and returns. On a
// terminal ↑ goes back to the question asked before, its answer offered
// again; a question then no longer asked keeps the value it had at the start.
void ask_all();
// The same, the directory questions offering their fields' text (--edit).
void ask_all(bool offering);

// True when text (length bytes of Shift-JIS) ends in a backslash character:
// its last character, not merely its last byte, is 0x5C. The second byte of
// a double-byte character (表 is 0x95 0x5C) is no backslash.
bool ends_in_backslash(const char* text, size_t length);

// Makes the directory end in a backslash: an empty one becomes "\", one whose
// last character is not a backslash gets one appended. The field stays
// terminated and zero after the terminator. A 79-byte text has no room and
// is left as it is; the temporary-directory question refuses such an answer.
void add_trailing_backslash(DirField& field);

// add_trailing_backslash on every directory of s that ends in a backslash
// once saved (Encoding::TEMP_DIRECTORY), as a save does.
void add_saved_backslashes(Settings& s);

#endif  // SETUP_DRIVER_H_
