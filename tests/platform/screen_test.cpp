/*
 * Feeds Shift-JIS bytes and control characters to a Screen and checks the grid of 80 columns by 25
 * lines that results. A test builds its own Screen, so no state passes between tests; within one
 * the order of calls matters, because the cursor, the window and a pending lead byte carry over
 * from one write to the next. Results are read back as UTF-8 lines, as raw cells or as the cursor
 * position. Lines and columns count from 1; at takes the line first, set_window the left column.
 */
#include "platform/terminal/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// A line of the model without its trailing blanks, for readable tables.
std::string trimmed(const Screen& screen, int line) {
  std::string text = screen.line_utf8(line);
  // For a line of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so erase empties
  // the string. With "ab" and 78 blanks it returns 1, and erase starts at 2.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

struct WriteCase {
  const char* label;
  std::string bytes;
  std::vector<std::string> lines;  // lines 1.. as they must read (trailing blanks dropped)
  int cursor_line, cursor_column;
};

TEST(Screen, writes_follow_the_console_rules) {
  const std::string x79(79, 'x');
  const std::string x80(80, 'x');
  const WriteCase cases[] = {
      {"line feed keeps the column", "ab\ncd", {"ab", "  cd"}, 2, 5},
      {"carriage return goes to the left column", "ab\rc", {"cb"}, 1, 2},
      {"lines ending LF CR", "ab\n\rcd\n\r", {"ab", "cd"}, 3, 1},
      {"bell takes no cell", "a\ab", {"ab"}, 1, 3},
      {"backspace moves back without erasing", "abc\b\bX", {"aXc"}, 1, 3},
      {"backspace stops at the left column", "\b\bX", {"X"}, 1, 2},
      {"tab to column 9", "a\tb", {"a       b"}, 1, 10},
      {"tab from column 8", "1234567\tb", {"1234567 b"}, 1, 10},
      {"tab from a stop", "12345678\tb", {"12345678        b"}, 1, 18},
      {"tab with no stop left goes to the right column",
       x79.substr(0, 75) + "\tb",
       {x79.substr(0, 75) + "    b"},
       2,
       1},
      {"double-byte character in two cells",
       "\x91\x8d"
       "a",
       {"総a"},
       1,
       4},
      {"box characters in two cells each", "\x86\xb1\x86\xa3\x86\xb5", {"┏━┓"}, 1, 7},
      {"one-cell graphic in one cell",
       "\x85\x40"
       "a",
       {"\xef\xbf\xbd"
        "a"},
       1,
       3},
      {"half-width katakana in one cell",
       "\xb1"
       "a",
       {"ｱa"},
       1,
       3},
      {"two-cell character in column 80 moves to the next line",
       x79 + "\x91\x8d",
       {x79, "総"},
       2,
       3},
      {"one-cell graphic still fits in column 80", x79 + "\x85\x40", {x79 + "\xef\xbf\xbd"}, 2, 1},
      {"writing column 80 wraps at once", x80, {x80}, 2, 1},
      {"wrapping continues on the next line", x80 + "y", {x80, "y"}, 2, 2},
      {"a full line wraps before its line feed", x80 + "\n\ra", {x80, "", "a"}, 3, 2},
      {"lead byte before a byte that cannot follow it", "\x91\nz", {"\xef\xbf\xbd", " z"}, 2, 3},
      {"control bytes take a cell", "a\x1b[b", {"a\x1b[b"}, 1, 5},
      {"one-cell character over a left half blanks the right half", "\x91\x8d\rX", {"X"}, 1, 2},
      {"one-cell character over a right half blanks the left half", "\x91\x8d\bX", {" X"}, 1, 3},
      {"two-cell character over the middle of two", "\x91\x8d\x8c\x76\r a\x81\xaa", {" a↑"}, 1, 5},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.label);
    Screen screen;
    screen.write(c.bytes);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(trimmed(screen, static_cast<int>(i) + 1), c.lines[i]) << "line " << i + 1;
    }
    // The line after the last expected one must be blank, which catches text that spilled over by
    // an unwanted wrap.
    EXPECT_EQ(trimmed(screen, static_cast<int>(c.lines.size()) + 1), "");
    EXPECT_EQ(screen.cursor_line(), c.cursor_line);
    EXPECT_EQ(screen.cursor_column(), c.cursor_column);
  }
}

TEST(Screen, every_line_covers_eighty_cells) {
  Screen screen;
  // The literal is split because a hex escape takes in the hex digits that follow, and a is one.
  // The characters take 2 + 2 + 1 + 1 + 1 = 7 cells, which leaves 73 blanks.
  screen.write(
      "\x91\x8d\x86\xb1"
      "a\xb1\x85\x40");
  EXPECT_EQ(screen.line_utf8(1), "総┏aｱ\xef\xbf\xbd" + std::string(73, ' '));
  EXPECT_EQ(screen.line_utf8(25), std::string(80, ' '));
}

TEST(Screen, cells_of_a_double_byte_character) {
  Screen screen;
  screen.write("a\x91\x8d");
  EXPECT_EQ(screen.at(1, 1), (Cell{'a', 0, Cell::SINGLE}));
  // Both halves hold the full byte pair and differ only in their kind, so either cell tells which
  // character it belongs to.
  EXPECT_EQ(screen.at(1, 2), (Cell{0x91, 0x8D, Cell::LEFT_HALF}));
  EXPECT_EQ(screen.at(1, 3), (Cell{0x91, 0x8D, Cell::RIGHT_HALF}));
  EXPECT_EQ(screen.at(1, 4), Cell{});
}

TEST(Screen, a_lead_byte_at_the_end_waits_for_the_next_write) {
  Screen screen;
  screen.write("a\x91");
  EXPECT_EQ(screen.cursor_column(), 2);
  screen.write("\x8d");
  EXPECT_EQ(trimmed(screen, 1), "a総");
}

TEST(Screen, scrolls_at_the_bottom) {
  Screen screen;
  // The 25th line feed comes on the bottom line, so L1 scrolls out and the rest move up by one.
  for (int i = 1; i <= 25; ++i) screen.write("L" + std::to_string(i) + "\n\r");
  EXPECT_EQ(trimmed(screen, 1), "L2");
  EXPECT_EQ(trimmed(screen, 24), "L25");
  EXPECT_EQ(trimmed(screen, 25), "");
  EXPECT_EQ(screen.cursor_line(), 25);
  screen.write(std::string(80, 'z'));  // filling the bottom line scrolls again
  EXPECT_EQ(trimmed(screen, 24), std::string(80, 'z'));
  EXPECT_EQ(screen.cursor_line(), 25);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(Screen, a_table_of_23_lines_leaves_the_cursor_on_line_24) {
  Screen screen;
  // A row takes 2 + 2 + 72 + 2 = 78 cells, short of 80, so only the line feed moves the cursor
  // down.
  for (int i = 0; i < 23; ++i) screen.write("  \x86\xa5" + std::string(72, '-') + "\x86\xa5\n\r");
  EXPECT_EQ(trimmed(screen, 1), "  ┃" + std::string(72, '-') + "┃");
  EXPECT_EQ(trimmed(screen, 23), trimmed(screen, 1));
  EXPECT_EQ(screen.cursor_line(), 24);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(Screen, window_limits_writing_and_scrolling) {
  Screen screen;
  screen.write("outside");
  screen.set_window(11, 3, 20, 5);
  EXPECT_EQ(screen.cursor_line(), 3);
  EXPECT_EQ(screen.cursor_column(), 11);
  screen.write("0123456789AB");  // wraps at column 20 to column 11
  EXPECT_EQ(trimmed(screen, 3), std::string(10, ' ') + "0123456789");
  EXPECT_EQ(trimmed(screen, 4), std::string(10, ' ') + "AB");
  // The return goes to column 11, the left edge of the window, and the tab adds 8 to reach column
  // 19. The T goes there and leaves the cursor in column 20.
  screen.write("\r\tT");  // tab stops count from the left column
  EXPECT_EQ(trimmed(screen, 4), std::string(10, ' ') + "AB      T");
  screen.write("\x91\x8d");  // column 20: the two-cell character goes to line 5
  EXPECT_EQ(trimmed(screen, 5), std::string(10, ' ') + "総");
  screen.write("\n");  // the bottom line of the window: the window scrolls
  EXPECT_EQ(trimmed(screen, 1), "outside");
  EXPECT_EQ(trimmed(screen, 3), std::string(10, ' ') + "AB      T");
  EXPECT_EQ(trimmed(screen, 4), std::string(10, ' ') + "総");
  EXPECT_EQ(trimmed(screen, 5), "");
  EXPECT_EQ(screen.cursor_line(), 5);
  EXPECT_EQ(screen.cursor_column(), 13);
  screen.clear_window();
  EXPECT_EQ(trimmed(screen, 1), "outside");
  EXPECT_EQ(trimmed(screen, 3), "");
  EXPECT_EQ(screen.cursor_line(), 3);
  EXPECT_EQ(screen.cursor_column(), 11);
}

TEST(Screen, set_window_refuses_what_does_not_fit) {
  struct Window {
    int left, top, right, bottom;
  };
  // A refused call must leave both window and cursor as they were: the cursor stays in column 7,
  // two past the left edge 5, where "ab" put it.
  const Window refused[] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25},  {1, 1, 80, 26},
                            {10, 1, 9, 25}, {1, 10, 80, 9}, {-5, -5, 80, 25}};
  for (const Window& w : refused) {
    SCOPED_TRACE(testing::Message() << w.left << "," << w.top << "," << w.right << "," << w.bottom);
    Screen screen;
    screen.set_window(5, 5, 40, 20);
    screen.write("ab");
    screen.set_window(w.left, w.top, w.right, w.bottom);
    EXPECT_EQ(screen.window_left(), 5);
    EXPECT_EQ(screen.window_top(), 5);
    EXPECT_EQ(screen.window_right(), 40);
    EXPECT_EQ(screen.window_bottom(), 20);
    EXPECT_EQ(screen.cursor_line(), 5);
    EXPECT_EQ(screen.cursor_column(), 7);
  }
  Screen screen;
  screen.set_window(80, 24, 80, 25);  // one column is a window too
  EXPECT_EQ(screen.window_left(), 80);
  // A two-cell character cannot go in: the cursor only moves on. The byte
  // after it fills the column, which wraps and scrolls at once.
  screen.write(
      "\x91\x8d"
      "a");
  EXPECT_EQ(screen.at(24, 80), (Cell{'a', 0, Cell::SINGLE}));
  EXPECT_EQ(screen.at(25, 80), Cell{});
  EXPECT_EQ(screen.cursor_line(), 25);
}

TEST(Screen, scrolling_a_narrow_window_splits_no_character) {
  Screen screen;
  screen.write("\n\r" + std::string(9, '.') + "\x91\x8d");  // 総 on line 2 in columns 10 and 11
  screen.set_window(1, 1, 10, 2);
  // The right edge of the window cuts the character in two. Scrolling moves only the columns
  // inside, so both halves must turn blank or a lone half would remain.
  screen.write("\n\n");  // from line 1 down past line 2: lines 1 and 2 of the window scroll
  EXPECT_EQ(trimmed(screen, 1), std::string(9, '.'));  // the left half alone is gone
  EXPECT_EQ(screen.at(1, 11), Cell{});
  EXPECT_EQ(screen.at(2, 11), Cell{});  // the right half left outside the window is gone
}

TEST(Screen, reset_and_clear_all) {
  Screen screen;
  screen.set_window(5, 5, 10, 10);
  screen.write("abc");
  // Clearing keeps the window and sends the cursor to its top left corner, while reset further
  // down also brings back the full 80 by 25 window.
  screen.clear_all();
  EXPECT_EQ(trimmed(screen, 5), "");
  EXPECT_EQ(screen.cursor_line(), 5);
  EXPECT_EQ(screen.cursor_column(), 5);
  screen.write("abc");
  screen.reset();
  EXPECT_EQ(trimmed(screen, 5), "");
  EXPECT_EQ(screen.window_right(), 80);
  EXPECT_EQ(screen.window_bottom(), 25);
  EXPECT_EQ(screen.cursor_line(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
}

}  // namespace
}  // namespace platform
