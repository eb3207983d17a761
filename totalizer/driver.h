// The whole life of one tqvtotal run: title, loading, display, exit status,
// and the one fatal path of the program.
#ifndef TOTALIZER_DRIVER_H_
#define TOTALIZER_DRIVER_H_

#include <cstdint>
#include <string>
#include <vector>

// Grand total of books: the sum of the header record counts of every file.
extern uint32_t records_total;

// Runs the program; returns 0 after the browser, 255 when standard output
// could not be written (told on standard error), or ends through fail (255).
// argv[1] .. argv[argc - 1] are the catalogue names, wildcards expanded.
int run_totalizer(int argc, char** argv);

// One catalogue as it was loaded: the argument as typed and the record count
// of its header (what records_total adds up).
struct LoadedCatalogue {
  std::string name;
  uint16_t record_count;
};

// The loading phase of every run that loads: fail(2) without a name; resets
// the tally and the grand totals; loads each catalogue in order (default
// extension, case-insensitive name, header check, records); refuses more
// years than the year index holds (fail(1)). Every failure goes through fail
// as in the browser's run. With progress the "Now Loading" line and one
// progress line per file go to standard output; without, nothing does.
// Returns the catalogues loaded, in command-line order; the tally is unsorted.
std::vector<LoadedCatalogue> load_catalogues(const std::vector<std::string>& names, bool progress);

// Appends extension to name unless a '.' stands among the last four
// characters of name (anywhere in a name shorter than four), or extension
// occurs anywhere in name (case-sensitively).
void add_default_extension(std::string& name, const char* extension);

// What fail writes to standard error for kind: the message of the kind
// (1 memory, 2 no file, 3 wrong revision, any other an unknown error), then
// the usage line. Shift-JIS.
std::string fail_message(int16_t kind);

// Writes fail_message(kind) to standard error, flushes standard output and
// ends the program with exit status 255.
[[noreturn]] void fail(int16_t kind);

#endif  // TOTALIZER_DRIVER_H_
