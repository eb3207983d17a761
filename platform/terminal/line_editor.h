// A line typed on a terminal, edited by the programs themselves rather than
// by the terminal's own line editing, which counts bytes, not columns. Every
// character is kept with the columns it takes on the screen, so Backspace
// takes a whole character and all of its columns off the screen, Ctrl-U the
// whole line, and the screen never shows more than the line holds. Pure:
// each edit returns the bytes that bring the screen up to date, which the
// caller writes to the terminal.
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
  size_t limit_;
  std::string text_;  // the typed bytes of every character, in order
  std::vector<Stored> characters_;
};

// The echo that erases `columns` columns left of the cursor: back, blank, back.
std::string erase_columns(int columns);

}  // namespace platform::line_editor

#endif  // PLATFORM_LINE_EDITOR_H_
