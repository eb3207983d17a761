#include "totalizer/command_line.h"

#include <algorithm>
#include <string_view>

#include "platform/text/number_text.h"
#include "version.h"

namespace {

constexpr std::string_view END_OF_OPTIONS = "--";

// The options met before the names.
struct OptionsSeen {
  bool csv = false;
  bool json = false;
  bool html = false;
  bool help = false;
  bool version = false;
  int jobs = 0;  // 0: not given; -1: given a bad value, or given twice
};

// The value of --jobs: 1 to 256 in decimal digits (leading zeros taken); -1
// for anything else.
int jobs_value(std::string_view text) {
  return platform::number_text::decimal_in_range(text, 1, 256, false).value_or(-1);
}

// Notes the argument at next in seen, moving next past it (and past the
// value of --jobs given apart); false when it is no option (the names
// begin).
bool take_option(std::vector<std::string>::const_iterator& next,
                 std::vector<std::string>::const_iterator end, OptionsSeen& seen) {
  const std::string& argument = *next;
  if (argument.starts_with("--jobs=") || argument == "--jobs") {
    // One value: a second --jobs is refused as a bad one is, whatever the
    // values, and a bad value stays refused whatever follows it.
    const bool given_before = seen.jobs != 0;
    const int value = argument != "--jobs" ? jobs_value(std::string_view(argument).substr(7))
                      : next + 1 == end    ? -1
                                           : jobs_value(*++next);
    seen.jobs = given_before ? -1 : value;
  } else if (argument == "--csv") {
    seen.csv = true;
  } else if (argument == "--json") {
    seen.json = true;
  } else if (argument == "--html") {
    seen.html = true;
  } else if (argument == "--help") {
    seen.help = true;
  } else if (argument == "--version") {
    seen.version = true;
  } else {
    return false;
  }
  ++next;
  return true;
}

// --help wins over --version, and both over the form of the output; --csv,
// --json and --html exclude each other.
RunKind kind_of(const OptionsSeen& seen) {
  if (seen.help) return RunKind::HELP;
  if (seen.version) return RunKind::VERSION;
  // Counts different forms, not arguments: --csv given twice is still 1. This comes before the
  // jobs test, so a clash of forms is the error told when both are wrong.
  if (int{seen.csv} + int{seen.json} + int{seen.html} > 1) return RunKind::BAD_OPTIONS;
  if (seen.jobs < 0) return RunKind::BAD_JOBS;
  if (seen.csv) return RunKind::CSV;
  if (seen.json) return RunKind::JSON;
  if (seen.html) return RunKind::HTML;
  return RunKind::BROWSE;
}

}  // namespace

// Options count only before the first name: "books --csv" gives two names and BROWSE.
CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  OptionsSeen seen;
  auto next = arguments.begin();
  while (next != arguments.end()) {
    // Dropped only here; a second "--", or one after a name, is kept as a name.
    if (*next == END_OF_OPTIONS) {
      ++next;
      break;
    }
    if (!take_option(next, arguments.end(), seen)) break;
  }
  // A bad --jobs value (-1) becomes 0, the same as not given; only the kind tells them apart, and
  // HELP, VERSION or BAD_OPTIONS can win over BAD_JOBS.
  return CommandLine{kind_of(seen), std::vector<std::string>(next, arguments.end()),
                     std::max(seen.jobs, 0)};
}

std::string help_text() {
  return "Usage: tqvtotal [--csv | --json | --html] [--jobs N] [--] FILE...\n"
         "       tqvtotal --help | --version\n"
         "Tally book catalogues (.tqv) by month and show a table of one year at a time.\n"
         "\n"
         "  --csv      write the tally as CSV to standard output, no table\n"
         "  --json     write the tally as JSON to standard output, no table\n"
         "  --html     write a report page (HTML) to standard output, no table\n"
         "  --jobs N   read the files on N threads, 1 to 256 (also --jobs=N)\n"
         "  --help     display this help and exit\n"
         "  --version  output version information and exit\n"
         "  --         end of the options; every argument after it is a file\n"
         "\n"
         "Keys of the table:\n"
         "  Up, Down        the previous and the next year (below the earliest year:\n"
         "                  the undated books)\n"
         "  p               write the table on show to YEAR.tbl (or unknown.tbl)\n"
         "  RET, ESC, q     end the program\n"
         "  Ctrl-C, Ctrl-\\  end the program at once\n"
         "  Ctrl-Z          suspend the program (fg draws the table again)\n"
         "\n"
         "Exit status: 0 when done, 255 on any error.\n"
         "Full documentation: man tqvtotal\n";
}

std::string version_text() { return std::string("tqvtotal (tovix tools) ") + TOVIX_VERSION + "\n"; }

std::string bad_jobs_text() {
  return "tqvtotal: --jobs takes one number from 1 to 256, given once (see tqvtotal --help)\n";
}

std::string bad_options_text() {
  return "tqvtotal: --csv, --json and --html exclude each other (see tqvtotal --help)\n";
}
