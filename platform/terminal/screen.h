// The PC-98 text screen as data: 80 x 25 cells holding Shift-JIS bytes, an
// output window and a cursor, written with the console library's rules.
// Nothing here touches a terminal; the display draws this model.
#ifndef PLATFORM_SCREEN_H_
#define PLATFORM_SCREEN_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct Cell {
  enum Kind : uint8_t { SINGLE, LEFT_HALF, RIGHT_HALF };
  uint8_t lead = ' ';  // the byte of a one-byte character, or the lead byte
  uint8_t trail = 0;   // second byte of a double-byte character, else 0
  Kind kind = SINGLE;  // a two-cell character fills a left_half and a right_half
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int COLUMNS = 80;
  static constexpr int LINES = 25;

  Screen();

  // Taken only when 1 <= left <= right <= 80 and 1 <= top <= bottom <= 25;
  // then the cursor moves to (left, top). Otherwise nothing changes.
  void set_window(int left, int top, int right, int bottom);
  // Blanks every cell of the window; cursor to its top left.
  void clear_window();
  // Text mode 0: the window becomes the whole screen, which is cleared, and
  // the cursor goes to line 1, column 1.
  void reset();
  // Writes bytes at the cursor inside the window: LF down keeping the column,
  // CR to the left column, BEL counted in bells(), BS back one cell, TAB to the
  // next stop of 8 from the left column, double-byte characters in two cells
  // (one for the one-cell graphics) never split at the right edge, wrapping
  // and scrolling the window. A lead byte at the end waits for the next call.
  // In detail: writing the window's right column moves the cursor at once to
  // the left column of the next line (scrolling when that was the bottom
  // line); a two-cell character met in the right column first moves the
  // cursor so, leaving that cell as it was; LF on the bottom line scrolls;
  // BS stops at the left column and erases nothing; a TAB with no stop left
  // on the line goes to the right column; a lead byte followed by a byte that
  // cannot follow it takes one cell of its own; every other byte, control
  // bytes included, takes one cell. A character written over half of a
  // two-cell character blanks the other half.
  void write(std::string_view bytes);

  int cursor_column() const { return column_; }  // 1-based
  int cursor_line() const { return line_; }      // 1-based
  const Cell& at(int line, int column) const;    // 1-based
  int bells() const { return bells_; }

  // Clears the whole screen whatever the window, cursor to the window's top
  // left: the console's own "\x1b[2J" and "\x1b*".
  void clear_all();

  int window_left() const { return left_; }
  int window_top() const { return top_; }
  int window_right() const { return right_; }
  int window_bottom() const { return bottom_; }

  // One line of the model as UTF-8 text, for tests and tools: each character
  // once, as sjis::char_utf8 gives it (a double-byte character once for its
  // two cells, a box character as its U+2500+n, never the terminal's pairs or
  // padding, U+FFFD where a character has no Unicode counterpart), blanks
  // kept to the end, so that the line always covers all 80 cells.
  // REQUIRES: 1 <= line <= 25.
  std::string line_utf8(int line) const;

 private:
  void put(uint8_t lead, uint8_t trail, int cells);
  void advance_line();  // to the next line, scrolling at the window's bottom
  void scroll_up();
  void blank(int line, int column);  // one cell, unpairing what it cut
  void repair(int line);             // drops halves left without their other half
  Cell& cell(int line, int column) { return cells_[line - 1][column - 1]; }

  std::array<std::array<Cell, COLUMNS>, LINES> cells_;
  int left_ = 1, top_ = 1, right_ = COLUMNS, bottom_ = LINES;
  int column_ = 1, line_ = 1;
  int bells_ = 0;
  int pending_lead_ = -1;  // a lead byte waiting for its second byte
};

}  // namespace platform

#endif  // PLATFORM_SCREEN_H_
