// A line typed on a terminal, edited by the programs themselves rather than
// by the terminal's own line editing, which counts bytes, not columns. Every
// character is kept with the columns it takes on the screen, so Backspace
// takes a whole character and all of its columns off the screen, Ctrl-U the
// whole line, and the screen never shows more than the line holds. Pure:
// each edit returns the bytes that bring the screen up to date, which the
// caller writes to the terminal.
//
// A line that knows where it starts and how wide the terminal is (layout)
// follows the terminal's cursor as the terminal wraps the echo at its right
// margin: a character that does not fit in the columns left goes to the
// start of the next row (a two-column one leaves the last column blank), and
// one in the last column leaves the cursor there until the next character.
// Erasing across a wrap then erases what the screen shows: the cursor goes
// up to the row of the character and to its column. Without a layout (or
// while the echo stays clear of the margin) an erasure is back, blank, back.
#ifndef PLATFORM_LINE_EDITOR_H_
#define PLATFORM_LINE_EDITOR_H_

#include <cstddef>
#include <string>
#include <vector>

namespace platform::line_editor {

// One character as the terminal sent it (its bytes in the terminal's
// encoding) and the columns it takes there (1 or 2).
struct Character {
  std::string typed;
  int columns = 1;
};

class Line {
 public:
  // A line that takes characters while it holds no more than limit bytes:
  // the character that takes it past limit is the last one taken, so a line
  // longer than limit bytes shows that more was typed than fits.
  explicit Line(size_t limit) : limit_(limit) {}

  // The line's echo starts after start_column columns of its row (0: at the
  // left margin; width: the cursor waits in the last column) on a terminal
  // width columns wide (0: not known, no wrap is followed). The characters
  // held are taken to be echoed again from there (after a stop: text()).
  void set_layout(int start_column, int width);

  // Appends c and returns its echo; an empty echo and nothing stored once
  // the line is past its limit.
  std::string append(const Character& c);
  // Takes the last character off and returns the echo that erases all of
  // its columns; empty when the line is empty.
  std::string erase_last();
  // Takes every character off; the echo erases them all.
  std::string erase_all();
  // The echo of the whole line, to show it again (after a stop).
  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }

 private:
  struct Stored {
    size_t start;  // offset of its bytes in text_
    int columns;
  };
  // A place on the screen: rows below the line's first row, and the columns
  // of that row before it (width_: the cursor waits in the last column).
  struct Place {
    int row = 0;
    int column = 0;
  };
  // Where character i starts (i: the number of characters before it), and
  // where the cursor stands after the first i characters.
  Place start_of(size_t i) const;
  Place end_of(size_t i) const;
  // Takes characters from index i on off the line; the echo erases them.
  std::string erase_from(size_t i);

  size_t limit_;
  std::string text_;  // the typed bytes of every character, in order
  std::vector<Stored> characters_;
  int start_column_ = 0;
  int width_ = 0;
  Place cursor_;  // where the terminal's cursor stands
};

// The echo that erases `columns` columns left of the cursor: back, blank, back.
std::string erase_columns(int columns);

}  // namespace platform::line_editor

#endif  // PLATFORM_LINE_EDITOR_H_
