// Turns the screen model into the bytes that bring a terminal up to date:
// the first frame in full, later frames as the runs of cells that changed,
// all in one string for one write. Pure: no terminal is touched here.
#ifndef PLATFORM_SCREEN_RENDER_H_
#define PLATFORM_SCREEN_RENDER_H_

#include <array>
#include <string>

#include "platform/terminal/charset.h"
#include "platform/terminal/screen.h"
#include "platform/text/sjis.h"

namespace platform::render {

// The terminal the frame is for.
struct View {
  int rows = Screen::LINES;       // terminal size; the model is drawn as far
  int columns = Screen::COLUMNS;  // as it fits, from the top left
  sjis::AmbiguousWidth width = sjis::AmbiguousWidth::NARROW;
  charset::Kind charset = charset::Kind::UTF8;  // the terminal's character set
  bool cursor_visible = false;                  // show the cursor at the model's cursor
};

// What the terminal shows after the last frame; render() keeps it.
struct Frame {
  bool valid = false;  // false: the next frame is drawn in full
  View view;
  std::array<std::array<Cell, Screen::COLUMNS>, Screen::LINES> cells{};
  bool cursor_shown = false;
  int cursor_line = 0, cursor_column = 0;
};

// The bytes that change the terminal from `last` to `model` on `view`, and
// `last` updated to match. A full frame (invalid `last`, or a view of
// another size, width or character set; the cursor's visibility alone is
// not) overwrites the terminal from home, row by row: each row is erased
// (CSI K from its first column) and its non-blank cells drawn, then every row
// below the model is erased (CSI J); it never clears the screen, which many
// terminals would copy into their scrollback. Otherwise only the characters
// whose cells changed are written, each run after one cursor move, and an
// unchanged model gives an empty string. Every character takes as many terminal columns as it has
// cells; a character that does not fit in the terminal's last column is cut
// to what fits (a blank or the first glyph of a pair), and nothing is written
// past the last column or the last row. Non-empty frames hide the cursor
// while they draw and are wrapped in a synchronized update (CSI ?2026h/l);
// a full frame turns off auto-wrap (CSI ?7l) so that the last cell cannot
// scroll the terminal.
std::string render(const Screen& model, const View& view, Frame& last);

// The model as plain lines for a terminal without cursor addressing: rows 1
// to the last non-blank one, each without its trailing blanks and ending
// CR LF, the characters as render() writes them (view.width and charset
// apply; the size does not). No escape sequence at all.
std::string plain_lines(const Screen& model, const View& view);

}  // namespace platform::render

#endif  // PLATFORM_SCREEN_RENDER_H_
