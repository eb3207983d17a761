#include "totalizer/failure.h"

#include <cstdlib>
#include <string>

#include "platform/process/run_limits.h"
#include "platform/terminal/console_out.h"
#include "platform/text/sjis.h"
#include "totalizer/texts.h"

namespace {

namespace out = platform::console_out;

const char* kind_message(FailKind kind) {
  switch (kind) {
    case FailKind::NO_MEMORY:
      return texts::NO_MEMORY_MESSAGE;
    case FailKind::NO_FILE:
      return texts::NO_FILE_MESSAGE;
    case FailKind::WRONG_REVISION:
      return texts::WRONG_REVISION_MESSAGE;
  }
  return texts::UNKNOWN_ERROR_MESSAGE;
}

[[noreturn]] void report_no_memory() { fail(FailKind::NO_MEMORY); }

}  // namespace

void fail(FailKind kind) {
  // Written piece by piece: after an allocation failure nothing more is
  // allocated on the way out (standard error is never buffered, and
  // write_stderr writes out what standard output holds first).
  out::write_stderr(kind_message(kind));
  out::write_stderr(texts::USAGE_LINE);
  out::flush_stdout();
  std::exit(255);
}

void write_reason_line_after(FailKind kind, const std::string& line) {
  out::write_stderr(kind_message(kind));
  // The line carries a name and a reason in the locale's encoding; standard
  // error takes Shift-JIS, and on a terminal no byte of the name may work as
  // a control sequence (masked in the locale's encoding, before it is converted).
  out::write_stderr(platform::sjis::from_locale(out::outside_text_for_stderr(line)) + "\n");
  out::write_stderr(texts::USAGE_LINE);
  out::flush_stdout();
  std::exit(255);
}

void fail_at_limit(const std::string& name, const char* limit) {
  write_reason_line_after(FailKind::NO_MEMORY, name + ": " + limit);
}

void tell(const Failure& failure) {
  if (failure.line.empty()) fail(failure.kind);
  write_reason_line_after(failure.kind, failure.line);
}

void set_memory_report() {
  platform::run_limits::set_report(report_no_memory, texts::NO_MEMORY_MESSAGE);
}
