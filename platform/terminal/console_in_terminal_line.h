// A whole line read from a terminal's keys, private to console_in: the
// terminal holds the keys without echo or line editing and the line is
// edited here, in columns (line_editor.h), and echoed in the terminal's set.
// Its keys are those read_line promises (console_in.h): RET or Ctrl-J ends
// the line, Backspace, Ctrl-U, Ctrl-D on an empty line; Ctrl-C, Ctrl-\ and
// Ctrl-Z act as the terminal's signal keys; ↑ ends it when asked; every
// other key that is no text is dropped. Nothing outside console_in
// includes this.
#ifndef PLATFORM_CONSOLE_IN_TERMINAL_LINE_H_
#define PLATFORM_CONSOLE_IN_TERMINAL_LINE_H_

#include <string>
#include <string_view>

#include "platform/terminal/console_in_queue.h"

namespace platform::console_in {

// How a line read ended: OPEN while it goes on.
enum class LineEnd { OPEN, LINE, NO_LINE, BACK };

// Reads one line from the terminal's keys into line. The line starts out
// holding start (in the form read_line gives a line), echoed ready to edit;
// with up_ends ↑ ends it as BACK (line empty). LINE or NO_LINE (the input
// ended, or Ctrl-D on an empty line) otherwise.
LineEnd line_from_terminal(Input& input, std::string& line, std::string_view start, bool up_ends);

}  // namespace platform::console_in

#endif  // PLATFORM_CONSOLE_IN_TERMINAL_LINE_H_
