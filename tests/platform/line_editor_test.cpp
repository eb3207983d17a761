// The programs' own line editing: what each edit stores and what it echoes,
// in columns, for one-column, two-column and multi-byte characters.
#include "platform/terminal/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/terminal_grid.h"

namespace {

using platform::line_editor::Character;
using platform::line_editor::Line;

const Character A{"A", 1};
const Character HYO{"\xe8\xa1\xa8", 2};         // 表, UTF-8, two columns
const Character HANKAKU_KA{"\xef\xbd\xb6", 1};  // ｶ, three bytes, one column

struct EditCase {
  const char* label;
  std::vector<char> edits;  // 'a' A, 'h' 表, 'k' ｶ, 'b' Backspace, 'u' Ctrl-U
  std::string echo;
  std::string text;
};

TEST(LineEditor, erases_whole_characters_with_all_their_columns) {
  const EditCase cases[] = {
      {"typed characters echo as typed",
       {'a', 'h', 'k'},
       "A\xe8\xa1\xa8\xef\xbd\xb6",
       "A\xe8\xa1\xa8\xef\xbd\xb6"},
      {"backspace over a two-column character", {'a', 'h', 'b'}, "A\xe8\xa1\xa8\b\b  \b\b", "A"},
      {"backspace over a three-byte one-column character", {'k', 'b'}, "\xef\xbd\xb6\b \b", ""},
      {"backspace on an empty line does nothing", {'b', 'a'}, "A", "A"},
      {"ctrl-u erases every column", {'a', 'h', 'u', 'a'}, "A\xe8\xa1\xa8\b\b\b   \b\b\bA", "A"},
      {"ctrl-u on an empty line does nothing", {'u'}, "", ""},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.label);
    Line line(100);
    std::string echo;
    for (char edit : c.edits) {
      switch (edit) {
        case 'a':
          echo += line.append(A);
          break;
        case 'h':
          echo += line.append(HYO);
          break;
        case 'k':
          echo += line.append(HANKAKU_KA);
          break;
        case 'b':
          echo += line.erase_last();
          break;
        case 'u':
          echo += line.erase_all();
          break;
      }
    }
    EXPECT_EQ(echo, c.echo);
    EXPECT_EQ(line.text(), c.text);
  }
}

TEST(LineEditor, stops_taking_characters_once_past_its_limit) {
  Line line(4);
  std::string echo;
  for (int i = 0; i < 3; ++i) echo += line.append(HYO);  // 3, 6 bytes: the second passes 4
  EXPECT_EQ(line.text().size(), 6u);                     // longer than the limit: too long
  EXPECT_EQ(echo, HYO.typed + HYO.typed);                // the screen shows what is held
  line.erase_last();
  EXPECT_EQ(line.append(A), "A");
}

// At the right margin: the edits' echo, after a prompt, on a terminal that
// wraps as terminals do. The screen must show what the line holds, and the
// next character typed must land after it.
TEST(LineEditor, erasing_across_a_wrap_at_the_right_margin_erases_what_the_screen_shows) {
  constexpr int width = 20;
  struct WrapCase {
    const char* label;
    int prompt;                     // columns of the prompt before the line
    std::string edits;              // 'a' A, 'h' 表, 'b' Backspace, 'u' Ctrl-U
    std::vector<std::string> rows;  // the screen after the edits and a final 'Z'
  };
  const std::string p17(17, '>'), p18(18, '>'), p19(19, '>'), p20(20, '>');
  const WrapCase cases[] = {
      {"a two-column character wraps, then two erasures", 17, "aahbb", {p17 + "AZ", ""}},
      {"the last column filled, then erased", 18, "aab", {p18 + "AZ", ""}},
      {"the last column filled, the next one wrapped, both erased", 18, "aaabb", {p18 + "AZ", ""}},
      {"a prompt up to the margin: the line starts on the next row", 20, "aab", {p20, "AZ"}},
      {"three rows, erased back to the first",
       19,
       std::string(25, 'a') + std::string(24, 'b'),
       {p19 + "A", "Z", ""}},
      {"ctrl-u over a wrapped line", 17, "aaaahu", {p17 + "Z", ""}},
      {"a two-column character after a wrap, typed again",
       17,
       "aahbh",
       {p17 + "AA", "\xe8\xa1\xa8Z"}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.label);
    test_support::TerminalGrid grid(6, width, "UTF-8");
    grid.follow_wrap();
    grid.apply(std::string(static_cast<size_t>(c.prompt), '>'));
    Line line(100);
    line.set_layout(c.prompt, width);
    for (char edit : c.edits) {
      switch (edit) {
        case 'a':
          grid.apply(line.append(A));
          break;
        case 'h':
          grid.apply(line.append(HYO));
          break;
        case 'b':
          grid.apply(line.erase_last());
          break;
        case 'u':
          grid.apply(line.erase_all());
          break;
      }
    }
    grid.apply(line.append(Character{"Z", 1}));
    for (size_t r = 0; r < c.rows.size(); ++r) {
      EXPECT_EQ(grid.row(static_cast<int>(r) + 1), c.rows[r]) << "row " << r + 1;
    }
  }
}

}  // namespace
