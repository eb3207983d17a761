// What a terminal shows after a program's output: a grid that applies the
// bytes as a terminal of one character set does (cursor moves, clears,
// erasures to the end of the line and of the screen, carriage return and
// line feed, text with each character's own columns), enough for the
// programs' line output and full-screen drawing. Each cell
// holds the UTF-8 of the glyph that starts there, "" in the second column of
// a two-column glyph.
#ifndef TESTS_SUPPORT_TERMINAL_GRID_H_
#define TESTS_SUPPORT_TERMINAL_GRID_H_

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// Writes glyph, which takes columns columns, into a row of cells from the
// cell at index first on: the glyph in the first cell, "" in the others, and
// a blank in the other half of any two-column glyph it writes over, as
// terminals do. REQUIRES: the columns fit in cells.
void put_glyph(std::vector<std::string>& cells, size_t first, const std::string& glyph,
               int columns);

class TerminalGrid {
 public:
  // charset: "UTF-8" (ambiguous characters one column, or two when
  // ambiguous_wide), "CP932" or "EUC-JP" (a double-byte character two
  // columns, a single byte and the EUC half-width kana one).
  TerminalGrid(int rows, int columns, std::string charset, bool ambiguous_wide = false);

  // From now on the grid also wraps at the right margin as a terminal does
  // with auto-wrap on (CSI ?7h, until CSI ?7l): a character in the last
  // column leaves the cursor there until the next one goes to the next row,
  // and a two-column one that does not fit goes there at once. A line feed on
  // the last row scrolls, the top row going into scrollback().
  void follow_wrap() { wrap_ = true; }
  // The rows scrolled off the top, oldest first, as row() gives them.
  const std::vector<std::string>& scrollback() const { return scrollback_; }

  // Applies output bytes; a character cut by the end waits for the next call.
  void apply(std::string_view bytes);

  // A row as text, the glyphs joined, trailing blanks removed.
  std::string row(int line) const;
  // The glyph that starts in a column, 1-based.
  const std::string& at(int line, int column) const;
  // Bytes that no character of the set starts with (shown as "\xef\xbf\xbd").
  int bad_bytes() const { return bad_bytes_; }

 private:
  size_t escape(std::string_view bytes, size_t i);
  void put(const std::string& glyph, int columns);
  void line_feed();
  // The length and columns of the character at bytes[i]; length 0 when cut.
  void measure(std::string_view bytes, size_t i, size_t& length, int& columns) const;

  int rows_, columns_;
  std::string charset_;
  bool wide_;
  std::vector<std::vector<std::string>> grid_;
  int line_ = 1, column_ = 1;
  std::string held_;
  int bad_bytes_ = 0;
  bool wrap_ = false;
  bool auto_wrap_ = true;
  bool pending_ = false;  // a character went into the last column
  std::vector<std::string> scrollback_;
};

}  // namespace test_support

#endif  // TESTS_SUPPORT_TERMINAL_GRID_H_
