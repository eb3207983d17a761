// The 80 x 25 cell model and the console library's rules for writing on it.
#include "platform/terminal/screen.h"

#include "platform/text/sjis.h"

namespace platform {
namespace {

// Bytes given to write() move the cursor, count a bell or go to put(), which fills one or two
// cells and wraps through advance_line() and scroll_up(). Between calls the cursor stays inside
// the window. A LEFT_HALF must have a RIGHT_HALF with the same two bytes directly after it:
// blank() keeps this when single cells are overwritten, repair() after a whole stretch of a line
// is moved or cleared.
constexpr uint8_t BEL = 7;
constexpr uint8_t BS = 8;
constexpr uint8_t TAB = 9;
constexpr uint8_t LF = 10;
constexpr uint8_t CR = 13;
constexpr int TAB_WIDTH = 8;

}  // namespace

Screen::Screen() = default;

void Screen::set_window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > COLUMNS || bottom > LINES || right < left || bottom < top) {
    return;
  }
  left_ = left, top_ = top, right_ = right, bottom_ = bottom;
  column_ = left, line_ = top;
}

void Screen::clear_window() {
  for (int line = top_; line <= bottom_; ++line) {
    for (int column = left_; column <= right_; ++column) cell(line, column) = Cell{};
    repair(line);
  }
  column_ = left_, line_ = top_;
}

void Screen::clear_all() {
  for (auto& row : cells_) row.fill(Cell{});
  column_ = left_, line_ = top_;
}

void Screen::reset() {
  // The window is set before clear_all(), which homes the cursor to left_ and top_.
  left_ = 1, top_ = 1, right_ = COLUMNS, bottom_ = LINES;
  // Without this, the first byte written after a reset could be joined to a lead byte from before
  // it.
  pending_lead_ = -1;
  clear_all();
}

const Cell& Screen::at(int line, int column) const { return cells_[line - 1][column - 1]; }

void Screen::write(std::string_view bytes) {
  for (char ch : bytes) {
    uint8_t b = static_cast<uint8_t>(ch);
    if (pending_lead_ >= 0) {
      uint8_t lead = static_cast<uint8_t>(pending_lead_);
      pending_lead_ = -1;
      if (sjis::is_trail_byte(b)) {
        put(lead, b, sjis::cells_of(lead, b));
        continue;
      }
      // The current byte is not used up here: it goes on to the switch, so a lead byte followed by
      // LF fills one cell and then moves down.
      put(lead, 0, 1);  // a lead byte without its second byte stands alone
    }
    switch (b) {
      case LF:
        advance_line();
        break;
      case CR:
        column_ = left_;
        break;
      case BEL:
        ++bells_;
        break;
      case BS:
        if (column_ > left_) --column_;
        break;
      case TAB: {
        // In a window from 1 to 80, columns 1 to 8 go to 9; column 73 gives 81, past the edge, so
        // the cursor stops at 80.
        int stop = left_ + ((column_ - left_) / TAB_WIDTH + 1) * TAB_WIDTH;
        column_ = stop <= right_ ? stop : right_;
        break;
      }
      default:
        if (sjis::is_lead_byte(b)) {
          pending_lead_ = b;
        } else {
          put(b, 0, 1);
        }
    }
  }
}

void Screen::put(uint8_t lead, uint8_t trail, int cells) {
  if (cells == 2 && column_ == right_) {
    if (left_ == right_) {  // a one-column window can hold no two-cell character
      blank(line_, column_);
      advance_line();
      return;
    }
    column_ = left_;
    advance_line();
  }
  blank(line_, column_);
  if (cells == 2) {
    // This cell may be the left half of another character, whose right half one column further on
    // must go too.
    blank(line_, column_ + 1);
    cell(line_, column_) = Cell{lead, trail, Cell::LEFT_HALF};
    cell(line_, column_ + 1) = Cell{lead, trail, Cell::RIGHT_HALF};
  } else {
    cell(line_, column_) = Cell{lead, trail, Cell::SINGLE};
  }
  column_ += cells;
  if (column_ > right_) {
    column_ = left_;
    advance_line();
  }
}

void Screen::advance_line() {
  if (line_ < bottom_) {
    ++line_;
  } else {
    scroll_up();
  }
}

void Screen::scroll_up() {
  // Going from the top down, each line is copied up before it is overwritten itself.
  for (int line = top_; line < bottom_; ++line) {
    for (int column = left_; column <= right_; ++column)
      cell(line, column) = cell(line + 1, column);
    repair(line);
  }
  for (int column = left_; column <= right_; ++column) cell(bottom_, column) = Cell{};
  repair(bottom_);
}

void Screen::blank(int line, int column) {
  Cell& target = cell(line, column);
  // The limit is the screen's edge, not the window's, so a half lying just outside the window is
  // blanked as well.
  if (target.kind == Cell::LEFT_HALF && column < COLUMNS) cell(line, column + 1) = Cell{};
  if (target.kind == Cell::RIGHT_HALF && column > 1) cell(line, column - 1) = Cell{};
  target = Cell{};
}

// A window narrower than the screen moves or clears only part of a line, so
// a two-cell character across its edge can lose one half.
void Screen::repair(int line) {
  auto& row = cells_[line - 1];
  for (int i = 0; i < COLUMNS; ++i) {
    // The bytes are compared because a scroll can bring halves of two different characters side by
    // side at the window's edge.
    bool paired_right = i + 1 < COLUMNS && row[i + 1].kind == Cell::RIGHT_HALF &&
                        row[i + 1].lead == row[i].lead && row[i + 1].trail == row[i].trail;
    if (row[i].kind == Cell::LEFT_HALF) {
      if (paired_right) {
        ++i;
      } else {
        row[i] = Cell{};
      }
    } else if (row[i].kind == Cell::RIGHT_HALF) {
      // The right half of a whole pair is skipped above, so one met here has lost its left half.
      row[i] = Cell{};
    }
  }
}

std::string Screen::line_utf8(int line) const {
  std::string out;
  for (const Cell& c : cells_[line - 1]) {
    if (c.kind == Cell::RIGHT_HALF) continue;
    out += sjis::char_utf8(c.lead, c.trail);
  }
  return out;
}

}  // namespace platform
