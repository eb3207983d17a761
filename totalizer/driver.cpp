#include "totalizer/driver.h"

#include <utility>

#include "platform/terminal/console_out.h"
#include "totalizer/browser/console.h"
#include "totalizer/browser/year_view.h"
#include "totalizer/loading/load_catalogues.h"
#include "totalizer/tally/tally.h"
#include "totalizer/texts.h"
#include "version.h"

namespace {

namespace out = platform::console_out;

}  // namespace

int run_totalizer(const CommandLine& line) {
  out::printf_stdout(texts::TITLE_LINE_FORMAT, TOVIX_VERSION);
  Loaded loaded = load_catalogues(line.names, true, line.jobs);

  prepare_screen();
  const IndexedTally tally = index_years(std::move(loaded.tally));
  const bool export_failed = browse_years(tally);
  release_screen();
  // Output that could not be written is told, and the run does not report
  // success for it; nor for a table file that could not be written (told
  // on the screen and on standard error when it failed).
  const bool stdout_failed = out::report_stdout_error();
  if (stdout_failed || export_failed) return 255;
  return 0;
}
