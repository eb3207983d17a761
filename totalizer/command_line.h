// The command line of tqvtotal, read in one place for every option:
//
//   tqvtotal [--csv | --json | --html] [--jobs N] [--] FILE...
//   tqvtotal --help | --version
//
// Options come before the names. "--" ends them, and so does the first
// argument that is none of them: that argument and every one after it is a
// catalogue name, as typed (so "tqvtotal books" is what it always was, and a
// name starting with '-' is reached with "--" or "./").
#ifndef TOTALIZER_COMMAND_LINE_H_
#define TOTALIZER_COMMAND_LINE_H_

#include <string>
#include <vector>

// What a run does.
enum class RunKind {
  BROWSE,       // load, then the year browser (no option)
  CSV,          // load, then the tally as CSV on standard output (--csv)
  JSON,         // load, then the tally as JSON on standard output (--json)
  HTML,         // load, then the report page on standard output (--html)
  HELP,         // usage and keys on standard output (--help, wins over all)
  VERSION,      // name and revision on standard output (--version)
  BAD_OPTIONS,  // two of --csv, --json and --html together
  BAD_JOBS,     // --jobs without a number from 1 to 256, or given twice
};

// The options of a run, read once from the command line and handed on to the
// run as they are; a new option is one more field here.
struct CommandLine {
  RunKind kind = RunKind::BROWSE;
  std::vector<std::string> names;  // the catalogue names in order, as typed
  int jobs = 0;                    // --jobs N: threads that load; 0: the default
};

// Splits arguments (argv[1..], before the wildcards are expanded) into the
// options and the names. Never fails: a combination that cannot run is
// RunKind::BAD_OPTIONS.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// What --help writes: the usage, the options and the keys of the browser.
// What --version writes: the name and the revision. Both ASCII, "\n" ends.
std::string help_text();
std::string version_text();

// What a run with RunKind::BAD_OPTIONS, or RunKind::BAD_JOBS, writes to
// standard error.
std::string bad_options_text();
std::string bad_jobs_text();

#endif  // TOTALIZER_COMMAND_LINE_H_
