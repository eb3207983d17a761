// Frames by difference: keep what the terminal shows, write what changed.
#include "platform/terminal/screen_render.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace platform::render {
namespace {

constexpr std::string_view BEGIN_UPDATE = "\x1b[?2026h";
constexpr std::string_view END_UPDATE = "\x1b[?2026l";
constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
// Normal attribute, no auto-wrap. A full frame then overwrites every row from
// home, each erased from its first column, and erases below the last:
// clearing the screen instead would push a copy of it into the scrollback of
// many terminals at every redraw.
constexpr std::string_view FULL_FRAME_START = "\x1b[0m\x1b[?7l";
constexpr std::string_view ERASE_LINE = "\x1b[K";
constexpr std::string_view ERASE_BELOW = "\x1b[J";

// Unchanged cells between two changed runs that are cheaper to write again
// than to jump over with a cursor move.
constexpr int MERGE_GAP = 3;

using Row = std::array<Cell, Screen::COLUMNS>;

int unit_cells(const Row& row, int index) {
  return row[static_cast<size_t>(index)].kind == Cell::LEFT_HALF && index + 1 < Screen::COLUMNS ? 2
                                                                                                : 1;
}

bool is_control(uint8_t b) { return b < 0x20 || b == 0x7F; }

// The bytes for the character that starts in cell `index`, given `room`
// terminal columns left on the line (1 or more).
std::string glyph(const Row& row, int index, int room, const View& view) {
  const Cell& c = row[static_cast<size_t>(index)];
  if (c.kind == Cell::RIGHT_HALF) return " ";  // cannot happen in a repaired model
  if (c.kind == Cell::SINGLE && c.trail == 0 && is_control(c.lead)) return "?";
  if (c.kind != Cell::SINGLE && room < 2)
    return charset::glyph_left_column(view.charset, c.lead, c.trail, view.width);
  return charset::glyph(view.charset, c.lead, c.trail, view.width);
}

void append_number(std::string& out, int n) { out += std::to_string(n); }

// Cursor moves, tracking where the terminal cursor is (column 0: unknown).
class Cursor {
 public:
  void move(std::string& out, int line, int column) {
    if (line == line_ && column == column_) return;
    if (line == line_ && column_ > 0 && column > column_) {
      out += "\x1b[";
      if (column - column_ > 1) append_number(out, column - column_);
      out += 'C';
    } else {
      out += "\x1b[";
      append_number(out, line);
      if (column > 1) {
        out += ';';
        append_number(out, column);
      }
      out += 'H';
    }
    line_ = line, column_ = column;
  }
  void moved_to(int line, int column) { line_ = line, column_ = column; }
  void forget() { line_ = 0, column_ = 0; }

 private:
  int line_ = 0, column_ = 0;
};

struct Run {
  int first, last;  // cell indexes, 0-based, inclusive
};

// The runs of characters on a row whose cells differ from the last frame,
// merged across short unchanged stretches, cut at the terminal's width.
std::vector<Run> changed_runs(const Row& now, const Row& before, int width) {
  std::vector<Run> runs;
  for (int i = 0; i < width;) {
    int cells = unit_cells(now, i);
    bool changed = false;
    for (int k = i; k < i + cells; ++k)
      changed |= !(now[static_cast<size_t>(k)] == before[static_cast<size_t>(k)]);
    if (changed) {
      if (!runs.empty() && i - runs.back().last - 1 <= MERGE_GAP) {
        runs.back().last = i + cells - 1;
      } else {
        runs.push_back({i, i + cells - 1});
      }
    }
    i += cells;
  }
  return runs;
}

Row row_of(const Screen& model, int line) {
  Row row;
  for (int column = 1; column <= Screen::COLUMNS; ++column)
    row[static_cast<size_t>(column - 1)] = model.at(line, column);
  return row;
}

// Which line is drawn, how wide the drawing is, and whether the frame is
// drawn in full.
struct LinePlace {
  int line;
  int width;
  bool full;
};

// Draws the changes of one line from what the terminal shows (before),
// which then holds the line as drawn. A full frame erases the line first and
// draws it as changes from a blank line.
void draw_line(std::string& body, Cursor& cursor, const Row& now, Row& before, LinePlace place,
               const View& view) {
  if (place.full) {
    cursor.move(body, place.line, 1);
    body += ERASE_LINE;
    before.fill(Cell{});
  }
  for (const Run& run : changed_runs(now, before, place.width)) {
    cursor.move(body, place.line, run.first + 1);
    for (int i = run.first; i <= run.last && i < place.width; i += unit_cells(now, i)) {
      body += glyph(now, i, place.width - i, view);
    }
    int next = run.last + 2;
    if (next > place.width) {
      cursor.forget();  // at the last column the terminal cursor does not move on
    } else {
      cursor.moved_to(place.line, next);
    }
  }
  before = now;
}

// Where the model's cursor stands on the terminal, and whether the frame is
// drawn in full.
struct CursorPlace {
  int line;
  int column;
  bool full;
};

// The frame's bytes: the changed lines inside one synchronized update with
// the cursor hidden while they are drawn, then the cursor shown, moved or
// hidden as the view wants it.
std::string framed(const std::string& body, Cursor& cursor, CursorPlace at, const View& view,
                   const Frame& last) {
  std::string out;
  if (!body.empty()) {
    out += BEGIN_UPDATE;
    if (at.full || last.cursor_shown) out += HIDE_CURSOR;  // a new terminal may show it
    out += body;
    if (view.cursor_visible) {
      cursor.move(out, at.line, at.column);
      out += SHOW_CURSOR;
    }
    out += END_UPDATE;
  } else if (view.cursor_visible) {
    if (last.cursor_line != at.line || last.cursor_column != at.column) {
      cursor.move(out, at.line, at.column);
    }
    if (!last.cursor_shown) out += SHOW_CURSOR;
  } else if (last.cursor_shown) {
    out += HIDE_CURSOR;
  }
  return out;
}

}  // namespace

std::string plain_lines(const Screen& model, const View& view) {
  std::vector<std::string> lines;
  size_t last_used = 0;
  for (int line = 1; line <= Screen::LINES; ++line) {
    const Row now = row_of(model, line);
    std::string text;
    size_t kept = 0;
    for (int i = 0; i < Screen::COLUMNS; i += unit_cells(now, i)) {
      text += glyph(now, i, Screen::COLUMNS - i, view);
      if (!(now[static_cast<size_t>(i)] == Cell{})) kept = text.size();
    }
    text.resize(kept);
    if (kept > 0) last_used = static_cast<size_t>(line);
    lines.push_back(std::move(text));
  }
  std::string out;
  for (size_t i = 0; i < last_used; ++i) out += lines[i] + "\r\n";
  return out;
}

std::string render(const Screen& model, const View& view, Frame& last) {
  const bool full = !last.valid || last.view.rows != view.rows ||
                    last.view.columns != view.columns || last.view.width != view.width ||
                    last.view.charset != view.charset;
  std::string body;
  Cursor cursor;
  if (full) body += FULL_FRAME_START;
  const int rows = std::min(view.rows, Screen::LINES);
  const int width = std::min(view.columns, Screen::COLUMNS);
  for (int line = 1; line <= rows; ++line) {
    Row& before = last.cells[static_cast<size_t>(line - 1)];
    draw_line(body, cursor, row_of(model, line), before, {line, width, full}, view);
  }
  if (full && view.rows > rows) {
    cursor.move(body, rows + 1, 1);
    body += ERASE_BELOW;
  }
  const int cursor_line = std::clamp(model.cursor_line(), 1, std::max(rows, 1));
  const int cursor_column = std::clamp(model.cursor_column(), 1, std::max(width, 1));
  std::string out = framed(body, cursor, {cursor_line, cursor_column, full}, view, last);
  last.valid = true;
  last.view = view;
  last.cursor_shown = view.cursor_visible;
  // Where the terminal cursor was put; a hidden one is left wherever the
  // drawing left it.
  last.cursor_line = view.cursor_visible ? cursor_line : 0;
  last.cursor_column = view.cursor_visible ? cursor_column : 0;
  return out;
}

}  // namespace platform::render
