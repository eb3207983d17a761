// The programs' own line editing: what each edit stores and what it echoes,
// in columns, for one-column, two-column and multi-byte characters.
#include "platform/terminal/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
