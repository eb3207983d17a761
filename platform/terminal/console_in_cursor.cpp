// query_cursor_column (console_in.h): the cursor position report is taken
// out of the key queue while the other keys stay in it.
#include <chrono>
#include <optional>

#include "platform/process/write_all.h"
#include "platform/terminal/console_in.h"
#include "platform/terminal/console_in_queue.h"
#include "platform/terminal/console_in_wait.h"
#include "platform/terminal/terminal.h"

namespace platform::console_in {

std::optional<int> query_cursor_column(int timeout_ms) {
  Input& input = in();
  int tty = terminal::tty_fd();
  if (!input.real_tty || tty < 0) return std::nullopt;
  bool entered = !terminal::in_raw();
  if (entered) terminal::enter_raw();
  input.querying = true;
  input.reported_column.reset();
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  if (write_all(tty, "\x1b[6n")) {
    for (;;) {
      take_in(input);
      if (input.reported_column || input.ended) break;
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      sleep_on_input(input, static_cast<int>(left));
    }
  }
  input.querying = false;
  if (entered) terminal::leave_raw();
  return input.reported_column;
}

}  // namespace platform::console_in
