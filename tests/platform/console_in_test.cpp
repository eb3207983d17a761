// Console input over a pipe the test types into: the buffer that key reads and
// line reads share, the key buffer channel, and the keyboard break.
#include "platform/terminal/console_in.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "platform/process/keyboard_break.h"
#include "platform/terminal/terminal.h"
#include "support/console_input_fixture.h"

namespace {

namespace console_in = platform::console_in;

class ConsoleIn : public test_support::ConsoleInputFixture {};

TEST_F(ConsoleIn, lines_from_a_pipe_end_at_lf_without_a_cr_before_it) {
  attach(false);
  type("abc\r\n\ndef\rghi\nlast");
  end_input();
  std::string line;
  const char* expected[] = {"abc", "", "def\rghi", "last"};
  for (const char* want : expected) {
    SCOPED_TRACE(want);
    ASSERT_TRUE(console_in::read_line(line));
    EXPECT_EQ(line, want);
  }
  EXPECT_FALSE(console_in::read_line(line));
  EXPECT_TRUE(console_in::at_end());
  EXPECT_EQ(console_in::read_byte(), -1);
}

TEST_F(ConsoleIn, key_reads_and_line_reads_share_one_buffer) {
  attach(false);
  type("yname\nn");
  EXPECT_EQ(console_in::read_byte(), 'y');
  std::string line;
  ASSERT_TRUE(console_in::read_line(line));
  EXPECT_EQ(line, "name");
  EXPECT_TRUE(console_in::status());
  EXPECT_EQ(console_in::read_byte(), 'n');
  EXPECT_FALSE(console_in::status());
}

TEST_F(ConsoleIn, keys_queued_from_a_terminal_are_taken_into_the_line_first) {
  attach(true);
  type(
      "y"
      "ab\x7f"
      "c\x1b[A"
      "\r"
      "z");
  EXPECT_EQ(console_in::read_byte(), 'y');
  std::string line;
  ASSERT_TRUE(console_in::read_line(line));
  EXPECT_EQ(line, "ac");  // BS erased b; the cursor key is not text
  EXPECT_EQ(console_in::read_byte(), 'z');
}

TEST_F(ConsoleIn, a_queued_character_that_shift_jis_cannot_hold_stays_in_the_line_as_typed) {
  attach(true);
  type(
      "\xe8\xa1\xa8\xf0\x9f\x98\x80\r"
      "\xf0\x9f\x98\x80q");  // 表😀 RET, then 😀 q
  std::string line;
  ASSERT_TRUE(console_in::read_line(line));
  EXPECT_EQ(line, "\xe8\xa1\xa8\xf0\x9f\x98\x80");  // the caller can refuse it
  EXPECT_EQ(console_in::read_byte(), 'q');          // a raw read passes over it
}

TEST_F(ConsoleIn, a_terminal_line_is_edited_by_character_and_control_keys_are_dropped) {
  attach(true);
  const struct {
    const char* label;
    std::string typed;
    bool got;
    std::string line;
  } cases[] = {
      {"backspace takes a whole character",
       "A\xe8\xa1\xa8\x7f"
       "B\r",
       true, "AB"},
      {"ctrl-u erases the line",
       "abc\x15"
       "d\r",
       true, "d"},
      {"tab, ESC sequences and other control keys are dropped", "a\tb\x1b[A\x01\x1b[201~c\r", true,
       "abc"},
      {"ctrl-d on a line with text does nothing", "x\x04y\n", true, "xy"},
      {"ctrl-d on an empty line is the end of the input", "\x04", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    type(c.typed);
    std::string line = "old";
    EXPECT_EQ(console_in::read_line(line), c.got);
    EXPECT_EQ(line, c.line);
  }
  type("z");
  EXPECT_EQ(console_in::read_byte(), 'z');  // the terminal still gives keys
}

TEST_F(ConsoleIn, a_line_longer_than_the_limit_is_not_held_whole) {
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "terminal" : "pipe");
    attach(terminal);
    const size_t limit = console_in::LINE_LIMIT;
    type(std::string(limit, 'a'));
    type("\n" + std::string(limit + 1, 'b') + "\n");
    type(std::string(3 * limit, 'c') + "\nnext\n");
    end_input();
    std::string line;
    ASSERT_TRUE(console_in::read_line(line));
    EXPECT_EQ(line, std::string(limit, 'a'));  // at the limit: whole
    ASSERT_TRUE(console_in::read_line(line));
    EXPECT_GT(line.size(), limit);  // past it: longer than the limit, so refusable
    ASSERT_TRUE(console_in::read_line(line));
    EXPECT_GT(line.size(), limit);
    EXPECT_LE(line.size(), limit + 4);  // and not held whole
    ASSERT_TRUE(console_in::read_line(line));
    EXPECT_EQ(line, "next");
    TearDown();  // a fresh input for the next round
  }
}

TEST_F(ConsoleIn, a_key_without_console_bytes_is_sensed_but_never_read_as_a_byte) {
  attach(true);
  type(
      "\x1b[17~"
      "x");                            // F6 delivers no console bytes
  EXPECT_FALSE(console_in::status());  // it stands in front of x
  auto key = console_in::sense();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->scan_code, 0x67);
  EXPECT_EQ(console_in::read_byte(), 'x');  // a raw read passes over it
  EXPECT_FALSE(console_in::sense());
}

TEST_F(ConsoleIn, a_lone_esc_becomes_a_key_after_the_delay_and_a_sequence_does_not) {
  attach(true);
  type("\x1b");
  EXPECT_FALSE(console_in::status());  // not yet: a sequence may follow
  console_in::wait();                  // returns after the delay
  EXPECT_EQ(console_in::read_byte(), 27);
  type("\x1b[B");
  EXPECT_EQ(console_in::read_byte(), 10);
}

TEST_F(ConsoleIn, wait_returns_at_the_end_of_the_input) {
  attach(false);
  end_input();
  console_in::wait();
  EXPECT_TRUE(console_in::at_end());
  EXPECT_FALSE(console_in::sense());
}

TEST_F(ConsoleIn, the_cursor_query_needs_a_terminal) {
  attach(true);
  EXPECT_FALSE(console_in::query_cursor_column(100));
}

int breaks_seen = 0;
void count_break(int sig) {
  EXPECT_EQ(sig, 2);
  ++breaks_seen;
}

TEST_F(ConsoleIn, a_keyboard_break_runs_the_handler_in_normal_context) {
  attach(false);
  platform::terminal::init();  // the SIGINT handler
  platform::keyboard_break::set_handler(count_break);
  breaks_seen = 0;
  EXPECT_FALSE(platform::keyboard_break::end_run_if_pending());
  raise(SIGINT);  // only sets the flag while a handler is set
  EXPECT_EQ(breaks_seen, 0);
  type("line\n");
  std::string line;
  EXPECT_TRUE(console_in::read_line(line));  // notices the break first
  EXPECT_EQ(breaks_seen, 1);
  EXPECT_EQ(line, "line");
  platform::keyboard_break::set_handler(nullptr);
}

}  // namespace
