// The loading phase of every tqvtotal run that loads: the catalogues named
// on the command line, in order, into the one tally, with their progress
// lines and the first failure told as loading them one after the other
// would tell it.
#ifndef TOTALIZER_LOADING_LOAD_CATALOGUES_H_
#define TOTALIZER_LOADING_LOAD_CATALOGUES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "totalizer/tally/tally.h"

// One catalogue as it was loaded: the argument as typed and the record count
// of its header (what records_total adds up).
struct LoadedCatalogue {
  std::string name;
  uint16_t record_count;
};

// What loading gives: the tally, unsorted, and the catalogues in
// command-line order.
struct Loaded {
  Tally tally;
  std::vector<LoadedCatalogue> files;
};

// fail(FailKind::NO_FILE) without a name; loads the catalogues of names in
// order (default extension added) into a new tally, unsorted.
// With progress it writes "Now Loading ...... " and one progress line per
// file; without, nothing goes to standard output. Every fatal condition (no
// file, wrong revision, a table limit, memory exhausted, whatever allocation
// failed) ends the run through fail or tell, with or without progress
// alike; it returns only when everything was loaded. The files are read on jobs threads (0:
// default_jobs), and everything written, the tally and every failure are what reading them one
// after the other gives: each file's progress and count lines come once it and every file before it
// are loaded, and the first failure in command-line order ends the run, told as it would be.
Loaded load_catalogues(const std::vector<std::string>& names, bool progress, int jobs = 0);

// Appends extension to name unless a '.' stands among the last four
// characters of name (anywhere in a name shorter than four), or extension
// occurs anywhere in name (case-sensitively).
void add_default_extension(std::string& name, const char* extension);

#endif  // TOTALIZER_LOADING_LOAD_CATALOGUES_H_
