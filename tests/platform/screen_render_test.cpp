#include "platform/terminal/screen_render.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cwchar>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/terminal_grid.h"

namespace platform::render {
namespace {

using W = sjis::AmbiguousWidth;

// The terminal side of the test: a grid that applies the bytes a frame holds,
// counting each character's columns as a terminal does (the C library's
// widths; in wide mode the ambiguous box characters and arrows take two). It
// fails the test on anything a frame must never do: write past the last
// column, reach a row below the last, or send a sequence it does not know.
class FakeTerminal {
 public:
  FakeTerminal(int rows, int columns, W width)
      : rows_(rows),
        columns_(columns),
        width_(width),
        grid_(static_cast<size_t>(rows),
              std::vector<std::string>(static_cast<size_t>(columns), " ")) {}

  void apply(const std::string& bytes) {
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    locale_t previous = uselocale(utf8);
    size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        i = escape(bytes, i);
        continue;
      }
      std::mbstate_t state{};
      wchar_t wc;
      size_t n = std::mbrtowc(&wc, bytes.data() + i, bytes.size() - i, &state);
      ASSERT_TRUE(n > 0 && n <= bytes.size() - i) << "bad UTF-8 at " << i;
      put(bytes.substr(i, n), columns_of(wc));
      i += n;
    }
    uselocale(previous);
  }

  // A row as text; the column after a two-column glyph holds nothing.
  std::string row(int line) const {
    std::string text;
    for (const std::string& cell : grid_[static_cast<size_t>(line - 1)]) text += cell;
    return text;
  }
  // The glyph that starts in a column ("" for the second column of a wide one).
  const std::string& at(int line, int column) const {
    return grid_[static_cast<size_t>(line - 1)][static_cast<size_t>(column - 1)];
  }
  // Every cell shows glyph, as a terminal full of earlier output would.
  void fill(const std::string& glyph) {
    for (auto& r : grid_) std::fill(r.begin(), r.end(), glyph);
  }
  int cursor_line() const { return line_; }
  int cursor_column() const { return column_; }
  bool cursor_shown() const { return shown_; }

 private:
  int columns_of(wchar_t wc) const {
    bool ambiguous = (wc >= 0x2500 && wc <= 0x254B) || (wc >= 0x2550 && wc <= 0x2573) ||
                     (wc >= 0x2190 && wc <= 0x2193);
    if (ambiguous) return width_ == W::WIDE ? 2 : 1;
    return wcwidth(wc);
  }

  void put(const std::string& glyph, int columns) {
    ASSERT_GE(columns, 1) << glyph;
    ASSERT_LE(column_ + columns - 1, columns_) << "glyph " << glyph << " past the last column";
    ASSERT_LE(line_, rows_);
    test_support::put_glyph(grid_[static_cast<size_t>(line_ - 1)], static_cast<size_t>(column_ - 1),
                            glyph, columns);
    column_ = std::min(column_ + columns, columns_);  // auto-wrap is off
  }

  size_t escape(const std::string& bytes, size_t i) {
    EXPECT_LT(i + 1, bytes.size());
    EXPECT_EQ(bytes[i + 1], '[') << "only CSI sequences expected";
    size_t j = i + 2;
    std::string params;
    while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) params += bytes[j++];
    char final_byte = bytes[j];
    std::vector<int> numbers;
    std::stringstream in(params[0] == '?' ? params.substr(1) : params);
    for (std::string part; std::getline(in, part, ';');)
      numbers.push_back(part.empty() ? 1 : std::stoi(part));
    auto number = [&](size_t k) { return k < numbers.size() ? numbers[k] : 1; };
    if (final_byte == 'H') {
      line_ = number(0), column_ = number(1);
      EXPECT_LE(line_, rows_);
      EXPECT_LE(column_, columns_);
    } else if (final_byte == 'C') {
      column_ += number(0);
      EXPECT_LE(column_, columns_);
    } else if (final_byte == 'J' && params == "2") {
      for (auto& r : grid_) std::fill(r.begin(), r.end(), " ");
    } else if (final_byte == 'K' && params.empty()) {  // erase to the end of the line
      auto& r = grid_[static_cast<size_t>(line_ - 1)];
      std::fill(r.begin() + column_ - 1, r.end(), " ");
    } else if (final_byte == 'J' && params.empty()) {  // erase from the cursor to the end
      auto& r = grid_[static_cast<size_t>(line_ - 1)];
      std::fill(r.begin() + column_ - 1, r.end(), " ");
      for (size_t k = static_cast<size_t>(line_); k < grid_.size(); ++k)
        std::fill(grid_[k].begin(), grid_[k].end(), " ");
    } else if (params == "?25" && (final_byte == 'h' || final_byte == 'l')) {
      shown_ = final_byte == 'h';
    } else if (params == "?2026" || params == "?7" || (final_byte == 'm' && params == "0")) {
      // synchronized update, auto-wrap (off in every full frame), attributes
    } else {
      ADD_FAILURE() << "unexpected sequence CSI " << params << final_byte;
    }
    return j + 1;
  }

  int rows_, columns_;
  W width_;
  std::vector<std::vector<std::string>> grid_;
  int line_ = 1, column_ = 1;
  bool shown_ = true;
};

// A fixture file of this area as text.
std::string fixture(const std::string& name) {
  return test_support::read_file(std::string(FIXTURE_DIR) + "/platform/" + name);
}

// A model holding the kinds of lines the year table has.
Screen table_like_model() {
  Screen screen;
  screen.write("             \x86\xaa\x86\xaa Totalizer \x86\xaa\x86\xaa\n\r");
  screen.write(
      "  \x86\xb1\x86\xa3\x86\xa3\x86\xa3\x86\xa3\x86\xd1\x86\xa3\x86\xa3\x86\xa3\x86\xb5\n\r");
  screen.write("  \x86\xa5 \x91\x8d  \x8c\x76 \x86\xa4  ****  \x86\xa5\n\r");  // ┃ 総  計 │  **** ┃
  screen.write(
      "  \x86\xc2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xde\x86\xa2\x86\xa2\x86\xa2\x86\xca\n\r");
  screen.write(
      "  \x86\xb9\x86\xa3\x86\xa3\x86\xa3\x86\xa3\x86\xd9\x86\xa3\x86\xa3\x86\xa3\x86\xbd\n\r");
  screen.write(
      "   [\x81\xaa] \x91\x4f\x94\x4e  [\x81\xab] \x8e\x9f\x94\x4e\n\r");  // [↑] 前年  [↓] 次年
  return screen;
}

std::string screen_text(const FakeTerminal& terminal, int rows) {
  std::string text;
  for (int line = 1; line <= rows; ++line) {
    std::string row = terminal.row(line);
    row.erase(row.find_last_not_of(' ') + 1);
    text += row + "\n";
  }
  return text;
}

TEST(ScreenRender, full_frame_lines_up_in_narrow_and_wide_mode) {
  struct Case {
    W width;
    const char* fixture;
  };
  for (const Case& c : {Case{W::NARROW, "frame_narrow.txt"}, Case{W::WIDE, "frame_wide.txt"}}) {
    SCOPED_TRACE(c.fixture);
    Screen model = table_like_model();
    Frame frame;
    FakeTerminal terminal(24, 80, c.width);
    terminal.apply(render(model, View{24, 80, c.width, charset::Kind::UTF8, false}, frame));
    EXPECT_EQ(screen_text(terminal, 7), fixture(c.fixture));
    // Every character starts in the terminal column of its first cell.
    for (int line = 1; line <= 6; ++line) {
      for (int column = 1; column <= 80; ++column) {
        const Cell& cell = model.at(line, column);
        if (cell.kind == Cell::RIGHT_HALF) continue;
        std::string expected = sjis::char_utf8(cell.lead, cell.trail);
        EXPECT_EQ(terminal.at(line, column), expected) << line << "," << column;
      }
    }
    EXPECT_FALSE(terminal.cursor_shown());
  }
}

TEST(ScreenRender, unchanged_model_writes_nothing) {
  Screen model = table_like_model();
  Frame frame;
  View view{24, 80, W::NARROW, charset::Kind::UTF8, false};
  std::string first = render(model, view, frame);
  EXPECT_GT(first.size(), 100u);
  EXPECT_EQ(render(model, view, frame), "");
  view.cursor_visible = true;
  std::string shown = render(model, view, frame);
  EXPECT_EQ(shown, "\x1b[7H\x1b[?25h");
  EXPECT_EQ(render(model, view, frame), "");
}

// Applying a difference frame must leave the terminal as a full frame of the
// new model does, whatever the change did to two-cell characters.
TEST(ScreenRender, difference_frames_match_full_frames) {
  struct Change {
    const char* label;
    int line, column;
    std::string bytes;
    size_t at_most;  // bytes the difference frame may take
  };
  const Change changes[] = {
      {"one digit", 3, 21, "5", 30},
      {"a single over the left half of a kanji", 3, 6, "x", 30},
      {"a single over the right half of a kanji", 3, 7, "x", 30},
      {"a kanji shifted by one cell", 3, 5, "\x91\x8d\x8c\x76", 40},
      {"a box rule replaced", 4, 3, "\x86\xb1\x86\xa3", 40},
      {"the last column", 2, 80, "z", 30},
      {"two changes far apart on one line", 6, 1, "*" + std::string(60, ' ') + "*", 80},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.label);
    for (W width : {W::NARROW, W::WIDE}) {
      Screen model = table_like_model();
      View view{24, 80, width, charset::Kind::UTF8, false};
      Frame frame;
      FakeTerminal terminal(24, 80, width);
      terminal.apply(render(model, view, frame));
      model.set_window(c.column, c.line, 80, 25);
      model.write(c.bytes);
      std::string diff = render(model, view, frame);
      EXPECT_LE(diff.size(), c.at_most) << diff;
      terminal.apply(diff);
      Frame fresh;
      FakeTerminal expected(24, 80, width);
      expected.apply(render(model, view, fresh));
      EXPECT_EQ(screen_text(terminal, 24), screen_text(expected, 24));
    }
  }
}

TEST(ScreenRender, a_small_terminal_shows_what_fits) {
  Screen model;
  model.write(std::string(38, '.') +
              "\x91\x8d"
              "\x86\xb1\x86\xa3");                          // 総 in 39-40, ┏━ in 41-44
  model.write("\n\r" + std::string(39, '.') + "\x91\x8d");  // 総 in 40-41
  for (int i = 0; i < 22; ++i) model.write("\n\rline");
  struct Case {
    W width;
    int columns;
    std::string row1, row2;
  };
  const std::string dots38(38, '.'), dots39(39, '.');
  const Case cases[] = {
      {W::NARROW, 40, dots38 + "総", dots39 + " "},
      {W::NARROW, 42, dots38 + "総┏━", dots39 + "総 "},
      {W::NARROW, 41, dots38 + "総┏", dots39 + "総"},
      {W::WIDE, 41, dots38 + "総 ", dots39 + "総"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    Frame frame;
    FakeTerminal terminal(10, c.columns, c.width);
    terminal.apply(render(model, View{10, c.columns, c.width, charset::Kind::UTF8, true}, frame));
    EXPECT_EQ(terminal.row(1), c.row1);
    EXPECT_EQ(terminal.row(2), c.row2);
    EXPECT_EQ(terminal.row(10).substr(0, 4), "line");  // model line 10, the last that fits
    EXPECT_EQ(terminal.cursor_line(), 10);             // the model cursor is on line 24
    EXPECT_TRUE(terminal.cursor_shown());
  }
}

// A full frame overwrites whatever the terminal showed, without clearing the
// screen (which terminals copy into their scrollback).
void expect_full_overwrite(const Screen& model, const View& view, Frame& frame) {
  FakeTerminal dirty(view.rows, view.columns, view.width);
  dirty.fill("x");
  std::string bytes = render(model, view, frame);
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);
  dirty.apply(bytes);
  FakeTerminal clean(view.rows, view.columns, view.width);
  Frame first;
  clean.apply(render(model, view, first));
  for (int line = 1; line <= view.rows; ++line) {
    EXPECT_EQ(dirty.row(line), clean.row(line)) << "line " << line;
    EXPECT_EQ(dirty.row(line).find('x'), std::string::npos) << "line " << line;
  }
}

TEST(ScreenRender, a_new_size_or_width_redraws_in_full_by_overwriting) {
  Screen model = table_like_model();
  model.write(
      "\n\r\n\r\x1b"
      "ab");  // a control shown as "?", far from the left
  Frame frame;
  render(model, View{24, 80, W::NARROW, charset::Kind::UTF8, false}, frame);
  {
    SCOPED_TRACE("taller and wider");
    expect_full_overwrite(model, View{30, 100, W::NARROW, charset::Kind::UTF8, false}, frame);
  }
  {
    SCOPED_TRACE("wide glyphs");
    expect_full_overwrite(model, View{30, 100, W::WIDE, charset::Kind::UTF8, false}, frame);
  }
  {
    SCOPED_TRACE("invalidated, narrower than a row");
    frame.valid = false;  // what the display does on invalidate()
    expect_full_overwrite(model, View{12, 20, W::WIDE, charset::Kind::UTF8, false}, frame);
  }
}

TEST(ScreenRender, shift_jis_terminal_gets_the_bytes_with_row8_boxes) {
  Screen model;
  model.write("a\x91\x8d\x86\xb1\x1b\x85\x40");
  Frame frame;
  std::string out = render(model, View{24, 80, W::NARROW, charset::Kind::SHIFT_JIS, false}, frame);
  // 総 as it is, ┏ as its row-8 code, the control byte and the one-cell graphic as "?".
  EXPECT_NE(out.find("a\x91\x8d\x84\xac??"), std::string::npos) << out;
}

}  // namespace
}  // namespace platform::render
