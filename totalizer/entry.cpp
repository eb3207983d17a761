#include "totalizer/entry.h"

#include <clocale>
#include <string>
#include <vector>

#include "platform/terminal/console_out.h"
#include "platform/terminal/terminal.h"
#include "totalizer/driver.h"
#include "totalizer/tally.h"
#include "totalizer/tally_data.h"

namespace {

namespace out = platform::console_out;

constexpr int EXIT_FAILED = 255;

int status_after_output() { return out::report_stdout_error() ? EXIT_FAILED : 0; }

int run_tally_data(RunKind kind, const std::vector<std::string>& names, int jobs) {
  std::vector<LoadedCatalogue> files = load_catalogues(names, false, jobs);
  sort_tallies();
  out::write_stdout_as_is(kind == RunKind::CSV ? tally_csv() : tally_json(files));
  return status_after_output();
}

int run_browser(const std::vector<std::string>& names, int jobs) {
  std::string program = "tqvtotal";
  std::vector<std::string> arguments = names;
  std::vector<char*> argv{program.data()};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return run_totalizer(static_cast<int>(argv.size() - 1), argv.data(), jobs);
}

}  // namespace

int run_command_line(const CommandLine& line) {
  std::setlocale(LC_CTYPE, "");
  platform::terminal::init();
  switch (line.kind) {
    case RunKind::BROWSE:
      return run_browser(line.names, line.jobs);
    case RunKind::CSV:
    case RunKind::JSON:
      return run_tally_data(line.kind, line.names, line.jobs);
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
