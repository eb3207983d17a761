// The key reader, the keyboard BIOS gateway and the console operations, over
// an input pipe that the test types into.
#include "totalizer/browser/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/terminal/console_in.h"
#include "platform/terminal/display.h"
#include "support/console_input_fixture.h"

namespace {

// Keys typed as a UTF-8 terminal sends them.
class KeyReader : public test_support::ConsoleInputFixture {
 protected:
  // Attached with true, the input is decoded as terminal keys: ESC [ A is one key, up.
  // PipedKeyReader attaches with false, and the same bytes are three keys.
  void SetUp() override { attach(true); }
};

// All four keys are queued before the first read, so each call must take exactly one and leave the
// others. Left and BS both come out as 8 on this path and cannot be told apart by the code.
TEST_F(KeyReader, a_waiting_key_is_returned_as_the_console_delivers_it_and_the_rest_stays) {
  type(
      "\x1b[A"
      "p"
      "\x1b[D"
      "\x7f");
  EXPECT_EQ(read_key(), 11);   // up: the console byte, the same as its code
  EXPECT_EQ(read_key(), 112);  // p
  EXPECT_EQ(read_key(), 8);    // left
  EXPECT_EQ(read_key(), 8);    // BS already waiting: its console byte, not 16
  EXPECT_FALSE(platform::console_in::status());
}

// The three bytes ESC O P make one key. Were more taken out with it, the p or the q behind it
// would be lost; the two checks at the end look for anything left over, as console bytes or as a
// sensed key.
TEST_F(KeyReader, a_special_key_sensed_in_the_key_buffer_takes_out_only_its_own_bytes) {
  type(
      "\x1bOP"
      "pq");  // f.1, then two keys typed after it, all in one read
  EXPECT_EQ(read_key(), 26);
  EXPECT_EQ(read_key(), 112);
  EXPECT_EQ(read_key(), 113);
  EXPECT_FALSE(platform::console_in::status());
  EXPECT_FALSE(platform::console_in::sense());
}

// Different sequences may share a code: HOME, its rxvt form and CLR all read as 20. Each row is
// typed and read before the next, so bytes left behind by one row would upset the following one.
TEST_F(KeyReader, special_keys_read_as_their_table_codes) {
  const struct {
    const char* label;
    const char* bytes;
    KeyCode code;
  } cases[] = {
      {"f.1", "\x1bOP", 26},        {"f.2", "\x1bOQ", 28},     {"f.3", "\x1b[13~", 29},
      {"f.4", "\x1b[[D", 30},       {"f.5", "\x1b[15~", 31},   {"f.6", "\x1b[17~", 21},
      {"f.10", "\x1b[21~", 25},     {"HOME", "\x1b[H", 20},    {"CLR", "\x1b[1;2H", 20},
      {"HOME rxvt", "\x1b[7~", 20}, {"HELP", "\x1b[4~", 19},   {"INS", "\x1b[2~", 17},
      {"DEL", "\x1b[3~", 18},       {"ROLL UP", "\x1b[6~", 3}, {"ROLL DOWN", "\x1b[5~", 2},
      {"down", "\x1bOB", 10},       {"right", "\x1b[C", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    type(c.bytes);
    KeyCode code = read_key();
    EXPECT_EQ(code, c.code);
    // 27 is the code of ESC itself; getting it here would mean the sequence had been split at its
    // first byte.
    EXPECT_NE(code, 27);
  }
}

// Calls key_bios with function 1, the sense, to look at the raw codes. A char_code of 0 marks a
// key without a character, which only the scan code identifies; both bytes a terminal may send for
// BS give the same pair.
TEST_F(KeyReader, a_special_key_that_comes_while_waiting_is_sensed_in_the_key_buffer) {
  // What read_key sees once its sense finds a key: the table decides.
  const struct {
    const char* label;
    const char* bytes;
    uint8_t scan_code;
    uint8_t char_code;
  } cases[] = {
      {"BS as DEL", "\x7f", 0x0E, 0x08}, {"BS as backspace", "\x08", 0x0E, 0x08},
      {"left", "\x1b[D", 0x3B, 0x00},    {"CLR", "\x1b[1;2H", 0xAE, 0x00},
      {"f.1", "\x1bOP", 0x62, 0x00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    type(c.bytes);
    KeyBiosBlock block{};
    block.function = 1;
    key_bios(block);
    EXPECT_EQ(block.present, 1);
    EXPECT_EQ(block.scan_code, c.scan_code);
    EXPECT_EQ(block.char_code, c.char_code);
    // The sense leaves the key in place, so without this the next row would sense this one again.
    flush_keys();
  }
}

// Three UTF-8 bytes become the two Shift-JIS bytes 82 A0, lead byte first. The caller has to put
// the pair together itself.
TEST_F(KeyReader, a_shift_jis_character_arrives_in_two_calls) {
  type("\xe3\x81\x82");  // あ typed on a UTF-8 terminal
  EXPECT_EQ(read_key(), 0x82);
  EXPECT_EQ(read_key(), 0xA0);
}

// The end is a lasting state: reading on neither blocks nor fails but gives 27 again.
TEST_F(KeyReader, at_the_end_of_the_input_the_browser_gets_esc) {
  type("q");
  end_input();
  EXPECT_EQ(read_key(), 113);
  EXPECT_EQ(read_key(), 27);
  EXPECT_EQ(read_key(), 27);
}

class PipedKeyReader : public KeyReader {
 protected:
  // Replaces KeyReader's SetUp without calling it, so the input is attached once, with false.
  void SetUp() override { attach(false); }
};

TEST_F(PipedKeyReader, bytes_from_a_pipe_are_keys_as_they_are) {
  type("\x1b[A\x0b\x0a\x82\xa0");
  end_input();
  // The first 27 is the ESC byte that was typed, the last comes from the end of the input. 82 A0
  // passes through unconverted. int{'['} keeps the list to one type, which the loop needs to
  // deduce it.
  for (int expected : {27, int{'['}, int{'A'}, 11, 10, 0x82, 0xA0, 27}) {
    EXPECT_EQ(read_key(), expected);
  }
}

TEST_F(KeyReader, key_bios_sense_keeps_the_key_until_it_is_taken) {
  type("\x1b[A");
  KeyBiosBlock block{};
  block.function = 1;
  key_bios(block);
  EXPECT_EQ(block.present, 1);
  EXPECT_EQ(block.scan_code, 0x3A);
  key_bios(block);
  EXPECT_EQ(block.present, 1);  // still there
  EXPECT_EQ(block.scan_code, 0x3A);
  EXPECT_EQ(block.char_code, 0x00);
  flush_keys();
  // The block still holds the earlier answer, so the zeros below must have been written by this
  // call.
  key_bios(block);
  EXPECT_EQ(block.present, 0);
  EXPECT_EQ(block.scan_code, 0);
  EXPECT_EQ(block.char_code, 0);
}

// The block is filled with 0xA5 so that a field set to zero shows up as a change too. The function
// number goes in before the copy is made, so it is the same on both sides.
TEST_F(KeyReader, key_bios_other_than_the_sense_writes_no_field) {
  type("p");
  for (int function : {0, 2, 3, 4, 5, 0x10, 0xFF}) {
    SCOPED_TRACE(function);
    KeyBiosBlock block;
    std::memset(&block, 0xA5, sizeof block);
    block.function = static_cast<uint8_t>(function);
    KeyBiosBlock before = block;
    key_bios(block);
    EXPECT_EQ(std::memcmp(&block, &before, sizeof block), 0);
  }
  EXPECT_TRUE(platform::console_in::status());  // and took no key
}

// One call removes one key, however many bytes it has: f.10 and up as whole sequences, あ with both
// bytes. Were half of あ left, the last read would give 0xA0 instead of y.
TEST_F(KeyReader, flush_keys_takes_out_the_waiting_key_and_returns_at_once_when_empty) {
  flush_keys();
  type(
      "\x1b[21~"
      "x"
      "\x1b[A"
      "\xe3\x81\x82"
      "y");
  flush_keys();  // f.10, which has no console bytes
  EXPECT_EQ(read_key(), 'x');
  flush_keys();  // up with its console byte
  flush_keys();  // あ with both of its Shift-JIS bytes
  EXPECT_EQ(read_key(), 'y');
  EXPECT_FALSE(platform::console_in::sense());
}

using platform::display::screen;

TEST(ConsoleOperations, a_line_feed_keeps_the_column) {
  set_text_mode(0);
  console_printf("ab\ncd");
  EXPECT_EQ(screen().at(1, 1).lead, 'a');
  EXPECT_EQ(screen().at(1, 2).lead, 'b');
  EXPECT_EQ(screen().at(2, 3).lead, 'c');
  EXPECT_EQ(screen().at(2, 4).lead, 'd');
  EXPECT_EQ(screen().cursor_line(), 2);
  EXPECT_EQ(screen().cursor_column(), 5);
}

TEST(ConsoleOperations, console_printf_formats_like_printf) {
  set_text_mode(0);
  // The widths 2, 4 and 6 plus "x" make 13 characters, and \n and \r bring the count to 15. \n
  // goes down a line and \r back to column 1.
  int n = console_printf("%2d%4d%6ld%s\n\r", 7, 123, 45678L, "x");
  EXPECT_EQ(n, 15);
  EXPECT_EQ(screen().line_utf8(1).substr(0, 13), " 7 123 45678x");
  EXPECT_EQ(screen().cursor_line(), 2);
  EXPECT_EQ(screen().cursor_column(), 1);
}

TEST(ConsoleOperations, a_window_that_does_not_fit_changes_nothing) {
  set_text_mode(0);
  set_window(10, 5, 20, 8);
  EXPECT_EQ(screen().cursor_column(), 10);
  EXPECT_EQ(screen().cursor_line(), 5);
  // Left, top, right, bottom, from 1 and inclusive. Each row breaks one rule: a column or line of
  // 0, a right edge past 80, a bottom past 25, left beyond right, top below bottom.
  const int bad[][4] = {{0, 1, 80, 25}, {1, 0, 80, 25},  {1, 1, 81, 25},
                        {1, 1, 80, 26}, {20, 1, 10, 25}, {1, 9, 80, 8}};
  for (const auto& w : bad) {
    set_window(static_cast<int16_t>(w[0]), static_cast<int16_t>(w[1]), static_cast<int16_t>(w[2]),
               static_cast<int16_t>(w[3]));
    EXPECT_EQ(screen().cursor_column(), 10);
    EXPECT_EQ(screen().cursor_line(), 5);
  }
  console_printf("%s", "abcdefghijklm");  // wraps inside the window 10..20
  EXPECT_EQ(screen().at(6, 10).lead, 'l');
  clear_screen();
  EXPECT_EQ(screen().at(5, 10).lead, ' ');
  EXPECT_EQ(screen().cursor_column(), 10);
  EXPECT_EQ(screen().cursor_line(), 5);
  set_text_mode(0);  // the whole screen again, cursor home
  EXPECT_EQ(screen().cursor_column(), 1);
  EXPECT_EQ(screen().cursor_line(), 1);
  set_window(1, 1, 80, 25);
  console_printf("%s", std::string(81, 'z').c_str());
  EXPECT_EQ(screen().at(2, 1).lead, 'z');
}

TEST(ConsoleOperations, prepare_screen_leaves_a_blank_screen_with_the_cursor_home) {
  set_text_mode(0);
  console_printf("left over");
  set_window(5, 5, 10, 10);
  prepare_screen();
  EXPECT_EQ(screen().at(1, 1).lead, ' ');
  EXPECT_EQ(screen().cursor_column(), 1);
  EXPECT_EQ(screen().cursor_line(), 1);
  console_printf("%s", std::string(85, 'w').c_str());  // the window is the whole screen
  EXPECT_EQ(screen().at(2, 5).lead, 'w');
  // Pairs with prepare_screen. The checks above are EXPECTs, which carry on after a failure, so a
  // failed check does not skip this.
  release_screen();
}

}  // namespace
