#include "setup/failure.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/process/keyboard_break.h"
#include "platform/process/run_limits.h"
#include "platform/process/write_all.h"
#include "platform/terminal/console_out.h"
#include "setup/locale_text.h"
#include "setup/prompts.h"
#include "setup/texts.h"

namespace {

[[noreturn]] void report_no_memory() { abort_run(Abort::NO_MEMORY); }

// The memory message as it is written (set_memory_message); Shift-JIS before it.
std::string_view no_memory_message = texts::NO_MEMORY_MESSAGE;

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
      // Made before memory ran out: written as it is.
      platform::console_out::flush_stdout();
      platform::write_all(STDERR_FILENO, no_memory_message);
      break;
  }
  std::exit(255);
}

void set_memory_report() {
  platform::run_limits::set_report(report_no_memory, texts::NO_MEMORY_MESSAGE);
}

void set_memory_message(bool in_locale_when_redirected) {
  static std::string made;  // lives to the end of the run, as the report may need it
  if (in_locale_when_redirected || isatty(STDERR_FILENO) == 1) {
    made = locale_text::to_locale(texts::NO_MEMORY_MESSAGE);
  } else {
    made = texts::NO_MEMORY_MESSAGE;
  }
  no_memory_message = made;
  platform::run_limits::set_report(report_no_memory, made);
}
