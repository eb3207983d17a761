#include "platform/terminal/line_editor.h"

namespace platform::line_editor {
namespace {

// The terminal puts a character of `columns` columns after the cursor, or at
// the start of the next row when it does not fit: the place it starts at.
// The cursor then stands after it (in the last column it waits there).
struct Advance {
  int row, start, end;
};
Advance advance(int row, int column, int columns, int width) {
  if (width > 0 && column + columns > width) return {row + 1, 0, columns};
  return {row, column, column + columns};
}

std::string column_move(int column) { return "\x1b[" + std::to_string(column + 1) + "G"; }

std::string rows_up(int rows) {
  if (rows <= 0) return {};
  return rows == 1 ? "\x1b[A" : "\x1b[" + std::to_string(rows) + "A";
}

}  // namespace

std::string erase_columns(int columns) {
  const auto n = static_cast<size_t>(columns > 0 ? columns : 0);
  return std::string(n, '\b') + std::string(n, ' ') + std::string(n, '\b');
}

void Line::set_layout(int start_column, int width) {
  width_ = width > 0 ? width : 0;
  start_column_ =
      start_column < 0 ? 0 : (width_ > 0 && start_column > width_ ? width_ : start_column);
  cursor_ = end_of(characters_.size());
}

Line::Place Line::end_of(size_t i) const {
  Place at{0, start_column_};
  for (size_t k = 0; k < i; ++k) {
    const Advance a = advance(at.row, at.column, characters_[k].columns, width_);
    at = {a.row, a.end};
  }
  return at;
}

Line::Place Line::start_of(size_t i) const {
  const Place before = end_of(i);
  const Advance a = advance(before.row, before.column, characters_[i].columns, width_);
  return {a.row, a.start};
}

std::string Line::append(const Character& c) {
  if (text_.size() > limit_ || c.typed.empty()) return {};
  characters_.push_back({text_.size(), c.columns});
  text_ += c.typed;
  const Advance a = advance(cursor_.row, cursor_.column, c.columns, width_);
  cursor_ = {a.row, a.end};
  return c.typed;
}

std::string Line::erase_from(size_t i) {
  if (i >= characters_.size()) return {};
  const Place first = start_of(i);
  const Place last_end = end_of(characters_.size());
  const Place before = end_of(i);
  int columns = 0;
  for (size_t k = i; k < characters_.size(); ++k) columns += characters_[k].columns;
  text_.erase(characters_[i].start);
  characters_.resize(i);
  // On the row of the one before them, clear of the margin, with the cursor
  // after them: back, blank, back.
  const bool one_row = before.row == last_end.row && cursor_.row == last_end.row &&
                       cursor_.column == last_end.column;
  if (width_ == 0 || (one_row && last_end.column < width_)) {
    cursor_ = first;
    return erase_columns(columns);
  }
  // Up to the first one's row and column, blank to the end of the screen,
  // and back there.
  std::string out = rows_up(cursor_.row - first.row) + column_move(first.column) + "\x1b[J";
  cursor_ = first;
  // A character that wrapped to a new row leaves the cursor after the one
  // before it, where the next character goes when it fits.
  if (first.row > before.row && before.column < width_) {
    out += rows_up(first.row - before.row) + column_move(before.column);
    cursor_ = before;
  }
  return out;
}

std::string Line::erase_last() {
  return characters_.empty() ? std::string() : erase_from(characters_.size() - 1);
}

std::string Line::erase_all() { return erase_from(0); }

}  // namespace platform::line_editor
