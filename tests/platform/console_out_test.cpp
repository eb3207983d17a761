/*
 * Checks which bytes reach standard output and standard error, both attached to pipes that the
 * test reads back. Each test names a descriptor for either stream and says whether it counts as a
 * terminal, writes through the console functions, then compares what the pipes or the display's
 * screen model received. Output that is not a terminal keeps its bytes and leaves in blocks, while
 * a terminal gets text and sequences converted at once. With the display active, terminal output
 * goes to the model instead, so those tests look at the screen and expect the pipe to stay empty.
 */
#include "platform/terminal/console_out.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <string>

#include "platform/terminal/display.h"
#include "support/test_locales.h"
#include "version.h"

namespace platform::console_out {
namespace {

// A pipe whose read end never blocks, so a test can see what has been
// written so far and that nothing has been.
class Pipe {
 public:
  Pipe() {
    EXPECT_EQ(pipe(fds_), 0);
    // Both ends stay open in this object, so a blocking read of an empty pipe would hang; this way
    // it fails and ends the loop in take().
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    close(fds_[0]);
    close(fds_[1]);
  }
  int write_end() const { return fds_[1]; }
  // Takes the bytes out of the pipe, so each call shows only what was written since the last one.
  std::string take() {
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds_[0], buffer, sizeof buffer)) > 0)
      got.append(buffer, static_cast<size_t>(n));
    return got;
  }

 private:
  int fds_[2];
};

class ConsoleOut : public testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because a later setlocale call may overwrite the text this one returns.
    saved_locale_ = setlocale(LC_CTYPE, nullptr);
    setlocale(LC_CTYPE, "C.UTF-8");
  }
  void TearDown() override {
    // Runs before the Pipe members are destroyed, so the streams are back on the process's own
    // descriptors by the time the pipes close.
    display::end();
    setlocale(LC_CTYPE, saved_locale_.c_str());
    attach_for_test(STDOUT_FILENO, isatty(STDOUT_FILENO) == 1, STDERR_FILENO,
                    isatty(STDERR_FILENO) == 1);
  }
  Pipe out_, err_;
  std::string saved_locale_;
};

TEST_F(ConsoleOut, redirected_output_gets_the_bytes_in_blocks_of_512) {
  attach_for_test(out_.write_end(), false, err_.write_end(), false);
  const std::string title = "TQV Data Totalizer  --- Rev " + std::string(TOVIX_VERSION) + "\n";
  const std::string sequences = "\x1b[>1h\x1b*\x1b[>1l\x1b[2J\x86\xb1\x91\x8d";
  ASSERT_TRUE(write_stdout(title));
  ASSERT_TRUE(write_stdout(sequences));
  EXPECT_EQ(out_.take(), "");  // held in the buffer
  // Brings the total to 522 bytes: one block of 512 goes out and the last ten x stay in the
  // buffer.
  std::string filler(512 - title.size() - sequences.size() + 10, 'x');
  ASSERT_TRUE(write_stdout(filler));
  EXPECT_EQ(out_.take(), (title + sequences + filler).substr(0, 512));
  // Six columns, the bar and four columns make 11 characters, which join the ten x until the
  // flush.
  EXPECT_EQ(printf_stdout("%6ld|%4d", 1234L, 5), 11);
  EXPECT_EQ(out_.take(), "");
  flush_stdout();
  EXPECT_EQ(out_.take(), std::string(10, 'x') + "  1234|   5");
  write_stderr("\x89\xe6\x96\xca");  // standard error is never held back
  EXPECT_EQ(err_.take(), "\x89\xe6\x96\xca");
}

// Attached as a terminal, so there is no buffer to hide the error until a flush: the first write
// already meets the closed descriptor.
TEST_F(ConsoleOut, a_write_error_is_reported_from_then_on) {
  Pipe closed;
  int fd = dup(closed.write_end());
  close(fd);  // a descriptor that is no longer open
  attach_for_test(fd, true, err_.write_end(), false);
  EXPECT_FALSE(write_stdout("a"));
  EXPECT_FALSE(write_stdout("b"));
}

struct TerminalCase {
  const char* label;
  std::string written;
  std::string shown;
};

// The program's own mode sequences are swallowed and its clear sequences become a home and a
// clear. A box character fills two cells with narrow ones: the left corner is followed by a line
// to join its neighbour, the right corner by a blank, so three codes give six cells.
TEST_F(ConsoleOut, a_terminal_sees_the_pc98_console) {
  const TerminalCase cases[] = {
      {"function-key line off and on change nothing", "\x1b[>1hA\x1b[>1l", "A"},
      {"25-line mode and clear", "\x1b[>3l\x1b[2J", "\x1b[H\x1b[2J"},
      {"ESC * clears and homes, and the byte after it stays", "\x1b*\x8e\x9f", "\x1b[H\x1b[2J次"},
      {"other CSI sequences pass", "\x1b[1;5H\x1b[K", "\x1b[1;5H\x1b[K"},
      {"Shift-JIS shown as UTF-8", "\x90\xdd\x92\xe8 <y/No>\n", "設定 <y/No>\n"},
      {"box characters in narrow pairs", "\x86\xb1\x86\xa3\x86\xb5", "┏━━━┓ "},
  };
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.label);
    attach_for_test(out_.write_end(), true, err_.write_end(), true);
    ASSERT_TRUE(write_stdout(c.written));
    EXPECT_EQ(out_.take(), c.shown);  // at once: no buffer on a terminal
  }
}

// An unfinished tail is held until the next write completes it. ESC waits for "*", "ESC [ >" waits
// for "1h" and is then dropped whole, and the lead byte 0x91 waits for 0x8D to make one kanji.
TEST_F(ConsoleOut, sequences_and_characters_cut_between_writes) {
  attach_for_test(out_.write_end(), true, err_.write_end(), true);
  write_stdout("a\x1b");
  EXPECT_EQ(out_.take(), "a");
  write_stdout("*b\x1b[>");
  EXPECT_EQ(out_.take(), "\x1b[H\x1b[2Jb");
  write_stdout("1h\x91");
  EXPECT_EQ(out_.take(), "");
  write_stdout("\x8d");
  EXPECT_EQ(out_.take(), "総");
  write_stderr("\x1b*\x83\x47\x83\x89\x81\x5b\n");  // standard error is converted too
  EXPECT_EQ(err_.take(), "\x1b[H\x1b[2Jエラー\n");
}

TEST_F(ConsoleOut, shift_jis_locale_gets_the_bytes_with_row8_boxes_and_the_sequences_translated) {
  SKIP_WITHOUT_JAPANESE_LOCALES();
  test_support::ScopedCtype ctype(
      test_support::test_locale(test_support::LocaleKind::SHIFT_JIS).name);
  ASSERT_TRUE(ctype.ok()) << "no Shift-JIS locale here, and localedef could not make one";
  attach_for_test(out_.write_end(), true, err_.write_end(), true);
  write_stdout("\x1b*\x86\xb1\x91\x8d");
  EXPECT_EQ(out_.take(), "\x1b[H\x1b[2J\x84\xac\x91\x8d");  // ┏ as its JIS X 0208 row-8 code
}

TEST_F(ConsoleOut, with_the_display_active_output_shares_the_model_cursor) {
  attach_for_test(out_.write_end(), true, err_.write_end(), true);
  display::begin_for_test(-1, 24, 80, sjis::AmbiguousWidth::NARROW);
  Screen& screen = display::screen();
  screen.reset();
  screen.write("ab");
  write_stdout("\x1b[>1hcd\n\x86\xa5");
  screen.write("e");
  EXPECT_EQ(screen.line_utf8(1).substr(0, 4), "abcd");
  EXPECT_EQ(screen.line_utf8(2).substr(0, 8), "    ┃e");
  write_stdout("\x1b*");
  EXPECT_EQ(screen.line_utf8(1), std::string(80, ' '));
  EXPECT_EQ(screen.cursor_line(), 1);
  EXPECT_EQ(out_.take(), "");  // nothing went past the model
}

TEST_F(ConsoleOut, redirected_output_stays_bytes_while_the_display_is_active) {
  attach_for_test(out_.write_end(), false, err_.write_end(), false);
  display::begin_for_test(-1, 24, 80, sjis::AmbiguousWidth::NARROW);
  display::screen().reset();
  write_stdout("\x1b[>1h");
  // Redirected output is buffered, so without the flush the pipe would still be empty here.
  flush_stdout();
  EXPECT_EQ(out_.take(), "\x1b[>1h");
  EXPECT_EQ(display::screen().line_utf8(1), std::string(80, ' '));
}

TEST_F(ConsoleOut, echo_goes_to_the_screen) {
  attach_for_test(out_.write_end(), false, err_.write_end(), false);
  display::begin_for_test(-1, 24, 80, sjis::AmbiguousWidth::NARROW);
  display::screen().reset();
  // Backspace, blank, backspace wipes the 2 and leaves the cursor on its cell, column 2 counted
  // from 1.
  echo("12\b \b");
  EXPECT_EQ(display::screen().line_utf8(1).substr(0, 3), "1  ");
  EXPECT_EQ(display::screen().cursor_column(), 2);
  EXPECT_EQ(out_.take(), "");
}

// Outside text keeps its bytes into files and pipes and loses its controls
// on a terminal, on either stream; typed bytes echoed to the screen show
// their controls as "?" but for the editor's own backspace.
TEST_F(ConsoleOut, outside_text_and_echo_show_no_control_on_a_terminal) {
  const std::string name = "x\x1b]0;owned\a\x1b[8m\r\n\x7f.tqv";
  // One "?" stands for each control byte, DEL included; the printable rest of a sequence stays as
  // plain text.
  const std::string masked = "x?]0;owned??[8m???.tqv";
  attach_for_test(out_.write_end(), true, err_.write_end(), false);
  EXPECT_EQ(outside_text_for_stdout(name), masked);
  EXPECT_EQ(outside_text_for_stderr(name), name);
  // The two streams swap roles here, which shows that the choice is made for each stream by
  // itself.
  attach_for_test(out_.write_end(), false, err_.write_end(), true);
  EXPECT_EQ(outside_text_for_stdout(name), name);
  EXPECT_EQ(outside_text_for_stderr(name), masked);

  display::begin_for_test(-1, 24, 80, sjis::AmbiguousWidth::NARROW);
  display::screen().reset();
  echo("1\x1b[2J\a");
  // The first echo fills six cells, "1?[2J?"; this one blanks the sixth and puts the cursor back
  // on it.
  echo("\b \b");
  EXPECT_EQ(display::screen().line_utf8(1).substr(0, 7), "1?[2J  ");
  EXPECT_EQ(display::screen().cursor_column(), 6);  // the "?" of the bell erased
}

}  // namespace
}  // namespace platform::console_out
