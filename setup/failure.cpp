#include "setup/failure.h"

#include <cstdlib>

#include "platform/process/keyboard_break.h"
#include "platform/process/run_limits.h"
#include "platform/terminal/console_out.h"
#include "setup/prompts.h"
#include "setup/texts.h"

namespace {

[[noreturn]] void report_no_memory() { abort_run(Abort::NO_MEMORY); }

}  // namespace

void abort_run(Abort why, const platform::Status& status) {
  switch (why) {
    case Abort::DECLINED:
      console_write_out(texts::ABORTED_MESSAGE);
      platform::console_out::flush_stdout();
      break;
    case Abort::OUTPUT_LOST:
      break;
    case Abort::NOT_WRITTEN:
      // A break during the write gave the replacement up; the break ends the run.
      platform::keyboard_break::end_run_if_pending();
      platform::console_out::flush_stdout();
      platform::console_out::write_stderr(texts::CANNOT_OPEN_MESSAGE);
      platform::console_out::write_stderr(
          platform::console_out::outside_text_for_stderr(status.message()) + "\n");
      break;
    case Abort::LOCKED:
      platform::console_out::flush_stdout();
      platform::console_out::write_stderr(texts::LOCKED_MESSAGE);
      break;
    case Abort::CHANGED:
      platform::console_out::flush_stdout();
      platform::console_out::write_stderr(texts::CHANGED_MEANWHILE_MESSAGE);
      break;
    case Abort::USER_BREAK:
      platform::console_out::write_stderr(texts::USER_BREAK_MESSAGE);
      break;
    case Abort::NO_MEMORY:
      platform::console_out::write_stderr(texts::NO_MEMORY_MESSAGE);
      break;
  }
  std::exit(255);
}

void set_memory_report() {
  platform::run_limits::set_report(report_no_memory, texts::NO_MEMORY_MESSAGE);
}
