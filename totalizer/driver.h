// The whole life of one tqvtotal run: title, loading, display, exit status,
// and the one fatal path of the program.
#ifndef TOTALIZER_DRIVER_H_
#define TOTALIZER_DRIVER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "totalizer/command_line.h"

// Grand total of books: the sum of the header record counts of every file.
extern uint32_t records_total;

// Runs the program with the year browser; returns 0 after the browser, 255
// when standard output or a table file could not be written (told on
// standard error), or ends through fail (255). line.names are the catalogue
// names, wildcards expanded; the files are loaded on line.jobs threads (0:
// as many as default_jobs gives).
int run_totalizer(const CommandLine& line);

// One catalogue as it was loaded: the argument as typed and the record count
// of its header (what records_total adds up).
struct LoadedCatalogue {
  std::string name;
  uint16_t record_count;
};

// The fatal conditions of a run, each told by its message (fail_message).
enum class FailKind : int16_t { NO_MEMORY = 1, NO_FILE = 2, WRONG_REVISION = 3 };

// The loading phase of every run that loads, without the screen:
// fail(FailKind::NO_FILE) without a name; resets the tally and the totals,
// and loads the catalogues of names in order (default extension added) into
// the tally, unsorted.
// With progress it writes "Now Loading ...... " and one progress line per
// file; without, nothing goes to standard output. Every fatal condition (no
// file, wrong revision, a table limit, memory exhausted, whatever allocation
// failed) ends the run through fail or fail_at_limit, with or without
// progress alike; it returns only when everything was loaded: the
// catalogues in command-line order. The files are read on jobs threads (0:
// default_jobs), and everything written, the tally and every failure are
// what reading them one after the other gives: each file's progress and
// count lines come once it and every file before it are loaded, and the
// first failure in command-line order ends the run, told as it would be.
std::vector<LoadedCatalogue> load_catalogues(const std::vector<std::string>& names, bool progress, int jobs = 0);

// Appends extension to name unless a '.' stands among the last four
// characters of name (anywhere in a name shorter than four), or extension
// occurs anywhere in name (case-sensitively).
void add_default_extension(std::string& name, const char* extension);

// What fail writes to standard error for kind: the message of the FailKind
// of that number (any other number: an unknown error), then the usage line.
// Shift-JIS.
std::string fail_message(int16_t kind);

// Writes fail_message of kind's number to standard error (standard output
// is written out first) and ends the program with exit status 255.
[[noreturn]] void fail(FailKind kind);

// Makes memory that runs out at any allocation of the run end it through
// fail(FailKind::NO_MEMORY). The first thing main does.
void set_memory_report();

// fail with one line between the message of kind and the usage line: line
// (in the locale's encoding, e.g. "NAME: reason"), with its line end added.
[[noreturn]] void write_reason_line_after(FailKind kind, const std::string& line);

// fail(FailKind::NO_MEMORY) for a limit of the table reached while loading:
// the memory message, then "NAME: limit" with name the catalogue that
// reached it, then the usage line.
[[noreturn]] void fail_at_limit(const std::string& name, const char* limit);

#endif  // TOTALIZER_DRIVER_H_
