// Where a terminal's cursor stands on its row after console text: the
// columns before it, followed through the PC-98 console's bytes as the
// terminal shows them (Shift-JIS characters in their cells, the line ends,
// backspace, tab, the screen clears) and through the terminal's wrap at its
// right margin. The line editor starts a typed line there.
#ifndef PLATFORM_CURSOR_COLUMN_H_
#define PLATFORM_CURSOR_COLUMN_H_

#include <string_view>

namespace platform {

class CursorColumn {
 public:
  // Follows bytes of console output on a terminal `width` columns wide.
  void feed(std::string_view bytes, int width);
  // The columns before the cursor (width: it waits in the last column
  // after a character there, until the next character wraps).
  int column() const { return column_; }
  // The cursor went to the start of a row (a line end written elsewhere).
  void line_start() { column_ = 0, lead_ = 0; }

 private:
  void put(int cells, int width);
  int column_ = 0;
  unsigned char lead_ = 0;  // a Shift-JIS lead byte waiting for its trail
};

}  // namespace platform

#endif  // PLATFORM_CURSOR_COLUMN_H_
