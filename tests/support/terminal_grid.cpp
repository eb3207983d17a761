/*
 * Plays terminal output into a grid of cells, so that a test can look at the resulting screen.
 * apply splits the bytes into escape sequences, control bytes and characters; escape moves the
 * cursor or erases, and measure gives put the width of a character. line_ and column_ count from
 * 1, the grid's indices from 0. A double-width glyph stands in its left cell, with an empty string
 * in the right one. A sequence cut off at the end of the input waits in held_ for the next call.
 */
#include "support/terminal_grid.h"

#include <locale.h>

#include <algorithm>
#include <cwchar>
#include <sstream>

#include "platform/text/iconv_text.h"

namespace test_support {
namespace {

// Box-drawing characters and the four arrows, which terminals draw one or two cells wide; wide_
// decides which.
bool ambiguous(wchar_t wc) {
  return (wc >= 0x2500 && wc <= 0x254B) || (wc >= 0x2550 && wc <= 0x2573) ||
         (wc >= 0x2190 && wc <= 0x2193);
}

}  // namespace

TerminalGrid::TerminalGrid(int rows, int columns, std::string charset, bool ambiguous_wide)
    : rows_(rows),
      columns_(columns),
      charset_(std::move(charset)),
      wide_(ambiguous_wide),
      grid_(static_cast<size_t>(rows),
            std::vector<std::string>(static_cast<size_t>(columns), " ")) {}

// A length of 0 tells apply that the character is not complete yet.
void TerminalGrid::measure(std::string_view bytes, size_t i, size_t& length, int& columns) const {
  const auto b = static_cast<uint8_t>(bytes[i]);
  const size_t left = bytes.size() - i;
  columns = 1;
  if (charset_ == "CP932") {
    length = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
    if (length == 2) columns = 2;
  } else if (charset_ == "EUC-JP") {
    // 0x8F starts three bytes; 0x8E starts a half-width katakana, two bytes but one column.
    length = b == 0x8F ? 3 : (b == 0x8E || b >= 0xA1) ? 2 : 1;
    if (b != 0x8E && length > 1) columns = 2;
  } else {
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    // Changes the locale of this thread only, and must be put back before any return.
    locale_t previous = uselocale(utf8);
    std::mbstate_t state{};
    wchar_t wc = 0;
    size_t n = std::mbrtowc(&wc, bytes.data() + i, left, &state);
    // wcwidth follows the thread's locale too: the UTF-8 one, whatever the test's.
    const int width = wcwidth(wc);
    uselocale(previous);
    if (n == static_cast<size_t>(-2)) {
      length = 0;
      return;
    }
    // An invalid byte or a NUL counts as one byte, so that apply always moves on.
    length = n == static_cast<size_t>(-1) || n == 0 ? 1 : n;
    // wcwidth gives 0 or -1 for some characters; they take one column here.
    columns = ambiguous(wc) ? (wide_ ? 2 : 1) : std::max(1, width);
    return;
  }
  // In CP932 a lone 0x82 at the end has length 2 with one byte left, so it is held.
  if (length > left) length = 0;
}

void TerminalGrid::apply(std::string_view input) {
  std::string joined = held_ + std::string(input);
  held_.clear();
  std::string_view bytes = joined;
  size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '\x1b') {
      size_t end = escape(bytes, i);
      if (end == 0) {
        held_ = std::string(bytes.substr(i));
        return;
      }
      i = end;
      continue;
    }
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
      if (c == '\r') column_ = 1;
      if (c == '\n') line_feed();
      if (c == '\b' && column_ > 1) --column_;
      // These three cancel a wrap that is due; other control bytes leave it.
      if (c == '\r' || c == '\n' || c == '\b') pending_ = false;
      ++i;
      continue;
    }
    size_t length = 0;
    int columns = 1;
    measure(bytes, i, length, columns);
    if (length == 0) {
      held_ = std::string(bytes.substr(i));
      return;
    }
    platform::iconv_text::Converted glyph = platform::iconv_text::convert(
        charset_.c_str(), "UTF-8", bytes.substr(i, length), "\xef\xbf\xbd");
    if (!glyph.complete) ++bad_bytes_;
    put(glyph.text, columns);
    i += length;
  }
}

// The end of the escape sequence at bytes[i], 0 when the bytes end first.
size_t TerminalGrid::escape(std::string_view bytes, size_t i) {
  if (i + 1 >= bytes.size()) return 0;
  // An escape without "[" is taken as two bytes and has no effect.
  if (bytes[i + 1] != '[') return i + 2;
  size_t j = i + 2;
  while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) ++j;
  if (j >= bytes.size()) return 0;
  std::string params(bytes.substr(i + 2, j - i - 2));
  const char final_byte = bytes[j];
  std::vector<int> numbers;
  std::stringstream in(params);
  for (std::string part; std::getline(in, part, ';');) {
    numbers.push_back(part.empty() || part[0] < '0' || part[0] > '9' ? 1 : std::stoi(part));
  }
  auto number = [&](size_t k) { return k < numbers.size() ? numbers[k] : 1; };
  pending_ = false;
  if (params == "?7" && (final_byte == 'h' || final_byte == 'l')) auto_wrap_ = final_byte == 'h';
  if (final_byte == 'G') column_ = std::clamp(number(0), 1, columns_);
  if (final_byte == 'A') line_ = std::max(1, line_ - number(0));
  if (final_byte == 'H') {
    line_ = std::clamp(number(0), 1, rows_), column_ = std::clamp(number(1), 1, columns_);
  } else if (final_byte == 'C') {
    column_ = std::min(column_ + number(0), columns_);
  } else if (final_byte == 'J' && params == "2") {
    for (auto& r : grid_) std::fill(r.begin(), r.end(), " ");
  } else if ((final_byte == 'K' || final_byte == 'J') && params.empty()) {
    // Erase to the end of the line, and for J every line below too.
    auto& r = grid_[static_cast<size_t>(line_ - 1)];
    // The cursor's own cell is erased too: column 3 starts at index 2.
    std::fill(r.begin() + column_ - 1, r.end(), " ");
    for (size_t k = static_cast<size_t>(line_); final_byte == 'J' && k < grid_.size(); ++k)
      std::fill(grid_[k].begin(), grid_[k].end(), " ");
  }
  return j + 1;
}

// Overwriting half of a double-width glyph blanks its other half: "a" put on the right cell turns
// the left into a space. The caller makes sure that the glyph fits in the row.
void put_glyph(std::vector<std::string>& cells, size_t first, const std::string& glyph,
               int columns) {
  for (size_t c = first; c < first + static_cast<size_t>(columns); ++c) {
    if (cells[c].empty() && c > 0) cells[c - 1] = " ";
    if (c + 1 < cells.size() && cells[c + 1].empty()) cells[c + 1] = " ";
  }
  cells[first] = glyph;
  for (size_t c = first + 1; c < first + static_cast<size_t>(columns); ++c) cells[c] = "";
}

void TerminalGrid::line_feed() {
  if (line_ < rows_) {
    ++line_;
  } else if (wrap_) {
    scrollback_.push_back(row(1));
    grid_.erase(grid_.begin());
    grid_.emplace_back(static_cast<size_t>(columns_), " ");
  }
}

void TerminalGrid::put(const std::string& glyph, int columns) {
  const bool wraps = wrap_ && auto_wrap_;
  // The wrap is delayed: with 80 columns a glyph in column 80 sets pending_, and the next glyph is
  // the one that moves to a new line.
  if (wraps && (pending_ || column_ + columns - 1 > columns_)) {
    line_feed();
    column_ = 1;
  }
  pending_ = false;
  // Without wrapping, a glyph that would cross the edge is moved left: two columns wide at 80 goes
  // to 79.
  if (column_ + columns - 1 > columns_) column_ = std::max(1, columns_ - columns + 1);
  put_glyph(grid_[static_cast<size_t>(line_ - 1)], static_cast<size_t>(column_ - 1), glyph,
            columns);
  if (wraps && column_ + columns > columns_) pending_ = true;
  column_ = std::min(column_ + columns, columns_);
}

std::string TerminalGrid::row(int line) const {
  std::string text;
  for (const std::string& cell : grid_[static_cast<size_t>(line - 1)]) text += cell;
  // On a blank row the search gives npos, and npos + 1 is 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

const std::string& TerminalGrid::at(int line, int column) const {
  // No range check: both numbers must lie within the grid, counted from 1.
  return grid_[static_cast<size_t>(line - 1)][static_cast<size_t>(column - 1)];
}

}  // namespace test_support
