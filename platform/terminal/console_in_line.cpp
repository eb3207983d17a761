// read_line and read_line_from (console_in.h): a line from a terminal is
// edited there (console_in_terminal_line.h); from a pipe it is the bytes up
// to the next LF, here.
#include <string>
#include <string_view>

#include "platform/process/keyboard_break.h"
#include "platform/terminal/console_in.h"
#include "platform/terminal/console_in_queue.h"
#include "platform/terminal/console_in_terminal_line.h"
#include "platform/terminal/console_in_wait.h"

namespace platform::console_in {
namespace {

// One line from the bytes of a pipe already queued; true when its LF came.
// A line keeps at most LINE_LIMIT + 1 bytes; the rest is read and dropped.
bool pipe_line_from_queue(Input& input, std::string& line, bool& any) {
  while (!input.keys.empty()) {
    Key key = std::move(input.keys.front());
    input.keys.pop_front();
    any = true;
    char c = key.bytes[0];
    if (c == '\n') {
      if (!line.empty() && line.size() <= LINE_LIMIT && line.back() == '\r') line.pop_back();
      return true;
    }
    if (line.size() <= LINE_LIMIT) line.push_back(c);
  }
  return false;
}

}  // namespace

bool read_line(std::string& line) { return read_line_from(line, {}, false) == LineRead::LINE; }

LineRead read_line_from(std::string& line, std::string_view start, bool up_ends) {
  Input& input = in();
  keyboard_break::end_run_if_pending();
  line.clear();
  if (input.terminal) {
    const LineEnd end = line_from_terminal(input, line, start, up_ends);
    if (end == LineEnd::LINE) return LineRead::LINE;
    if (end == LineEnd::BACK) return LineRead::BACK;
    keyboard_break::end_run_if_pending();  // a break that came with the end of the input wins
    return LineRead::END;
  }
  bool any = false;
  for (;;) {
    handle_signal_flags(input);
    take_in(input);
    if (pipe_line_from_queue(input, line, any)) break;
    if (ended_and_empty(input)) {
      keyboard_break::end_run_if_pending();  // a break that came with the end of the input wins
      if (!any) return LineRead::END;
      break;
    }
    if (input.keys.empty()) sleep_for_line(input.fd, -1, false);
  }
  if (line.empty()) line = start;
  return LineRead::LINE;
}

}  // namespace platform::console_in
