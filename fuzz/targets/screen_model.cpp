// Arbitrary bytes written to the screen model, in pieces, with the window
// moved by the first bytes; every cell must stay a whole character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/terminal/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Screen screen;
  if (size >= 4) {
    screen.set_window(data[0] % 90, data[1] % 30, data[2] % 90, data[3] % 30);
    data += 4;
    size -= 4;
  }
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at < bytes.size(); at += 13) screen.write(bytes.substr(at, 13));
  for (int line = 1; line <= platform::Screen::LINES; ++line) {
    for (int column = 1; column <= platform::Screen::COLUMNS; ++column) {
      const platform::Cell& cell = screen.at(line, column);
      bool left = cell.kind == platform::Cell::LEFT_HALF;
      bool right_next = column < platform::Screen::COLUMNS &&
                        screen.at(line, column + 1).kind == platform::Cell::RIGHT_HALF;
      if (left != right_next) std::abort();  // a two-cell character split in two
      if (column == 1 && cell.kind == platform::Cell::RIGHT_HALF) std::abort();
    }
    (void)screen.line_utf8(line);
  }
  if (screen.cursor_line() < 1 || screen.cursor_line() > platform::Screen::LINES) std::abort();
  if (screen.cursor_column() < 1 || screen.cursor_column() > platform::Screen::COLUMNS + 1)
    std::abort();
  return 0;
}
