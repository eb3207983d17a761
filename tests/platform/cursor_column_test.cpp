// Where the terminal's cursor stands after console text: the column a typed
// line starts in.
#include "platform/terminal/cursor_column.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Columns count the cells already filled, from 0, so a full row gives 10 and not 0. In the tab
// case "abc" gives 3, the backspace 2, the tab 8 and "x" 9. A kanji after nine cells lacks room
// for its two, so it starts the next row and ends at 2.
TEST(CursorColumn, follows_console_text_through_line_ends_clears_and_the_right_margin) {
  struct Case {
    const char* label;
    std::string bytes;
    int column;  // on a terminal 10 columns wide
  };
  const Case cases[] = {
      {"ASCII after a line end", "xx\nabc", 3},
      {"a carriage return", "abc\rd", 1},
      {"a kanji takes two cells",
       "\x88\x9f"
       "a",
       3},
      {"the half-width kana one", "\xb1\xb2", 2},
      {"the last column: the cursor waits there", "0123456789", 10},
      {"the next character wraps", "0123456789ab", 2},
      {"a kanji that does not fit goes to the next row", "012345678\x88\x9f", 2},
      {"ESC * clears and homes", "abc\x1b*d", 1},
      {"ESC [ 2 J too; other sequences move nothing", "ab\x1b[2Jc\x1b[>1hd", 2},
      {"backspace, and a tab to the next stop", "abc\b\tx", 9},
      {"a lead byte cut by the end of a write waits", "a\x88", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform::CursorColumn column;
    column.feed(c.bytes, 10);
    EXPECT_EQ(column.column(), c.column);
  }
  // The lead byte is kept between calls: "a" gives 1, and the trail byte then completes a two-cell
  // kanji, giving 3.
  platform::CursorColumn split;
  split.feed("a\x88", 10);
  split.feed("\x9f", 10);
  EXPECT_EQ(split.column(), 3);
  split.line_start();
  EXPECT_EQ(split.column(), 0);
}

}  // namespace
