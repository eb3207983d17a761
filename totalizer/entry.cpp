#include "totalizer/entry.h"

#include <clocale>
#include <utility>

#include "platform/terminal/console_out.h"
#include "platform/terminal/terminal.h"
#include "totalizer/driver.h"
#include "totalizer/loading/load_catalogues.h"
#include "totalizer/outputs/csv_json.h"
#include "totalizer/outputs/report_page.h"
#include "totalizer/tally/tally.h"

namespace {

namespace out = platform::console_out;

constexpr int EXIT_FAILED = 255;

int status_after_output() { return out::report_stdout_error() ? EXIT_FAILED : 0; }

int run_tally_data(const CommandLine& line) {
  // The data is in the locale's encoding, and so is every message beside it.
  out::set_stderr_in_locale();
  Loaded loaded = load_catalogues(line.names, false, line.jobs);
  if (line.kind == RunKind::HTML) {
    // The page shows the years as the browser does, from its year index.
    out::write_stdout_as_is(tally_page(index_years(std::move(loaded.tally)), loaded.files));
  } else {
    sort_tallies(loaded.tally.table);
    out::write_stdout_as_is(line.kind == RunKind::CSV ? tally_csv(loaded.tally)
                                                      : tally_json(loaded.tally, loaded.files));
  }
  return status_after_output();
}

}  // namespace

int run_command_line(const CommandLine& line) {
  std::setlocale(LC_CTYPE, "");
  // Only the browser takes the terminal over: the other runs leave it and
  // the signals as they are.
  if (line.kind == RunKind::BROWSE) {
    platform::terminal::init();
  } else {
    platform::terminal::init_streams();
  }
  switch (line.kind) {
    case RunKind::BROWSE:
      return run_totalizer(line);
    case RunKind::CSV:
    case RunKind::JSON:
    case RunKind::HTML:
      return run_tally_data(line);
    case RunKind::HELP:
      out::write_stdout(help_text());
      return status_after_output();
    case RunKind::VERSION:
      out::write_stdout(version_text());
      return status_after_output();
    case RunKind::BAD_OPTIONS:
      out::write_stderr(bad_options_text());
      return EXIT_FAILED;
    case RunKind::BAD_JOBS:
      out::write_stderr(bad_jobs_text());
      return EXIT_FAILED;
  }
  return EXIT_FAILED;
}
