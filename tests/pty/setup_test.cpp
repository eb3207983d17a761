// Whole runs of setup on a pseudo-terminal of their own, typed as a UTF-8
// terminal sends keys (RET is CR, BackSpace is DEL): the dialogue, the
// keyboard break in a line question and in a key question, the file, the
// terminal modes left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "setup_on_terminal.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"
#include "version.h"

namespace {

TEST_F(SetupOnTerminal, a_whole_run_typed_on_the_terminal_is_saved) {
  PtySession session(options());
  ASSERT_TRUE(session.started());
  const auto before = fresh_modes();
  ASSERT_TRUE(before);
  ASSERT_TRUE(press(session, Q1, "o"));
  EXPECT_TRUE(session.read_until("NORMAL\r\n", WAIT_MS)) << session.unread();
  for (const char* q : {Q2, Q3, Q4, Q5, Q6, Q7, Q8}) ASSERT_TRUE(press(session, q, "\r"));
  ASSERT_TRUE(press(session, Q9, "\r"));
  // BackSpace erases the full-width １ (two bytes, two cells), then the 5;
  // the page count is -9.
  ASSERT_TRUE(press(session, Q10,
                    "１\x7f-5\x7f"
                    "9\r"));
  EXPECT_TRUE(session.read_until("１\b\b  \b\b-5\b \b9", WAIT_MS)) << session.unread();
  ASSERT_TRUE(press(session, Q11, "\r"));
  // A typed line: the terminal echoes it and converts nothing; setup stores
  // it as Shift-JIS, 表 being 95 5C, and adds the backslash it lacks.
  ASSERT_TRUE(answer(session, Q12, "A:\\表\r"));
  ASSERT_TRUE(press(session, Q13, "y"));
  ASSERT_TRUE(answer(session, Q14, "D:\\データ\r"));
  ASSERT_TRUE(press(session, "<1/?(help)> : ", "?\r"));
  EXPECT_TRUE(session.read_until("17:Tovix終了", WAIT_MS)) << session.unread();
  ASSERT_TRUE(press(session, "<1/?(help)> : ", "2\r"));
  ASSERT_TRUE(press(session, "<6/?(help)> : ", "\r"));
  ASSERT_TRUE(press(session, "<10/?(help)> : ", "\r"));
  ASSERT_TRUE(press(session, "<14/?(help)> : ", "18\r"));
  EXPECT_TRUE(session.read_until("機能番号が不正です。", WAIT_MS)) << session.unread();
  ASSERT_TRUE(press(session, "<14/?(help)> : ", "\r"));
  ASSERT_TRUE(press(session, "<17/?(help)> : ", "\r"));
  ASSERT_TRUE(press(session, Q20, "y"));
  EXPECT_TRUE(session.read_until("tovix.iniをsaveしました。", WAIT_MS)) << session.unread();
  EXPECT_EQ(exit_status(session), 0);

  const std::string image = file();
  ASSERT_EQ(image.size(), 200u);
  EXPECT_EQ(image.substr(2, 2), std::string("\0\0", 2));   // NORMAL
  EXPECT_EQ(image.substr(18, 2), std::string("\1\0", 2));  // simple screen
  EXPECT_EQ(image.substr(20, 2), std::string("\1\0", 2));  // F6 function 2
  EXPECT_EQ(image.substr(34, 2), "\xf7\xff");              // -9 pages
  EXPECT_EQ(image.substr(40, 12),
            std::string("D:\\\x83\x66\x81\x5b\x83\x5e\0", 10) + std::string(2, '\0'));
  EXPECT_EQ(image.substr(120, 8), std::string("A:\\\x95\x5c\\\0\0", 8));
  const auto after = session.modes();
  ASSERT_TRUE(after);
  EXPECT_TRUE(test_support::same_modes(*before, *after)) << test_support::describe_modes(*after);
}

TEST_F(SetupOnTerminal, ctrl_c_in_a_line_question_breaks_the_run) {
  for (const char* question : {Q12, Q14}) {
    SCOPED_TRACE(question);
    PtySession session(options());
    const auto before = fresh_modes();
    ASSERT_TRUE(before);
    ASSERT_TRUE(press(session, Q1, "\r"));
    for (const char* q : {Q2, Q3, Q4, Q5, Q6, Q7, Q8, Q9}) ASSERT_TRUE(press(session, q, "\r"));
    ASSERT_TRUE(press(session, Q10, "\r"));
    ASSERT_TRUE(press(session, Q11, "\r"));
    if (question == Q14) {
      ASSERT_TRUE(answer(session, Q12, "\r"));
      ASSERT_TRUE(press(session, Q13, "\r"));
    }
    ASSERT_TRUE(answer(session, question, "half typed"));
    ASSERT_TRUE(session.read_until("half typed", WAIT_MS)) << session.unread();
    ASSERT_TRUE(session.write("\x03"));
    // The message starts on a line of its own.
    EXPECT_TRUE(session.read_until("\nUser Break !!", WAIT_MS)) << session.unread();
    EXPECT_EQ(session.output().find("half typedUser"), std::string::npos);
    EXPECT_EQ(exit_status(session), 255);
    EXPECT_TRUE(empty_dir());
    const auto after = session.modes();
    ASSERT_TRUE(after);
    EXPECT_TRUE(test_support::same_modes(*before, *after)) << test_support::describe_modes(*after);
  }
}

TEST_F(SetupOnTerminal, ctrl_c_in_a_key_question_is_an_ordinary_key) {
  std::ofstream(dir_ + "/tovix.ini") << "old";
  PtySession session(options());
  ASSERT_TRUE(press(session, Q1,
                    "\x03"
                    "e"));
  ASSERT_TRUE(session.read_until("EXTRA\r\n", WAIT_MS)) << session.unread();
  ASSERT_TRUE(press(session, Q2, "\x03n"));
  ASSERT_TRUE(session.read_until("NO\r\n", WAIT_MS)) << session.unread();
  for (const char* q : {Q3, Q4, Q5, Q6, Q7, Q8, Q9}) ASSERT_TRUE(press(session, q, "\r"));
  // In the number editor Ctrl-C is a key it does not know, dropped: RET
  // then keeps the default, 0.
  ASSERT_TRUE(press(session, Q10, "\x03\r"));
  ASSERT_TRUE(press(session, Q11, "n"));
  ASSERT_TRUE(press(session, Q13, "\r"));
  ASSERT_TRUE(answer(session, Q14, "\r"));
  for (const char* hint : {"<1/?(help)> : ", "<6/?(help)> : ", "<10/?(help)> : ", "<14/?(help)> : ",
                           "<17/?(help)> : "}) {
    ASSERT_TRUE(press(session, hint, "\r"));
  }
  ASSERT_TRUE(press(session, Q20, "\x03\r"));
  EXPECT_TRUE(session.read_until("SETUP を中断しました。", WAIT_MS)) << session.unread();
  EXPECT_EQ(exit_status(session), 255);
  EXPECT_EQ(session.output().find("User Break"), std::string::npos);
  std::ifstream in(dir_ + "/tovix.ini");
  std::string old;
  in >> old;
  EXPECT_EQ(old, "old");
}

TEST_F(SetupOnTerminal, a_break_signalled_during_a_key_read_ends_the_run_at_the_next_output) {
  PtySession session(options());
  ASSERT_TRUE(press(session, Q1, ""));
  ASSERT_TRUE(blocked_in_read(session));
  ASSERT_TRUE(session.send_signal(SIGINT));
  ASSERT_TRUE(session.write("n"));
  EXPECT_TRUE(session.read_until("NO USE\r\nUser Break !!", WAIT_MS)) << session.unread();
  EXPECT_EQ(exit_status(session), 255);
  EXPECT_TRUE(empty_dir());
}

// At a number question the entry goes on after the signal, its digits
// shown; RET ends it, and the run ends at the output after it.
TEST_F(SetupOnTerminal, a_break_signalled_during_a_number_entry_ends_the_run_after_the_entry) {
  PtySession session(options());
  for (const char* q : {Q1, Q2, Q3, Q4, Q5, Q6, Q7, Q8, Q9}) ASSERT_TRUE(press(session, q, "\r"));
  ASSERT_TRUE(press(session, Q10, ""));
  ASSERT_TRUE(blocked_in_read(session));
  ASSERT_TRUE(session.send_signal(SIGINT));
  ASSERT_TRUE(session.write("5"));
  EXPECT_FALSE(session.read_until("User Break", 300)) << session.unread();
  EXPECT_FALSE(session.exited());
  ASSERT_TRUE(session.write("\r"));
  EXPECT_TRUE(session.read_until("User Break !!", WAIT_MS)) << session.unread();
  EXPECT_NE(session.output().find("(0=MAX)  <0> : 5"), std::string::npos) << session.output();
  EXPECT_EQ(session.output().find(Q11), std::string::npos) << session.output();
  EXPECT_EQ(exit_status(session), 255);
  EXPECT_TRUE(empty_dir());
}

TEST_F(SetupOnTerminal, a_character_shift_jis_cannot_hold_is_refused_and_asked_again) {
  PtySession session(options());
  ASSERT_TRUE(press(session, Q1, "\r"));
  for (const char* q : {Q2, Q3, Q4, Q5, Q6, Q7, Q8, Q9}) ASSERT_TRUE(press(session, q, "\r"));
  ASSERT_TRUE(press(session, Q10, "\r"));
  ASSERT_TRUE(press(session, Q11, "n"));
  ASSERT_TRUE(press(session, Q13, "\r"));
  ASSERT_TRUE(answer(session, Q14, "D:\\\xf0\x9f\x98\x80\r"));  // an emoji
  EXPECT_TRUE(session.read_until("Shift-JISで表せない文字は使えません。", WAIT_MS))
      << session.unread();
  ASSERT_TRUE(answer(session, Q14, "D:\\ok\r"));
  for (const char* hint : {"<1/?(help)> : ", "<6/?(help)> : ", "<10/?(help)> : ", "<14/?(help)> : ",
                           "<17/?(help)> : "}) {
    ASSERT_TRUE(press(session, hint, "\r"));
  }
  ASSERT_TRUE(press(session, Q20, "y"));
  EXPECT_EQ(exit_status(session), 0);
  EXPECT_EQ(file().substr(40, 6), std::string("D:\\ok\0", 6));
}

TEST_F(SetupOnTerminal, ctrl_z_stops_at_every_kind_of_question_and_fg_shows_it_again) {
  PtySession session(options());
  const auto before = fresh_modes();
  ASSERT_TRUE(before);
  // A key question (raw mode): shown again, and answered after.
  ASSERT_TRUE(press(session, Q1, "\x1a"));
  ASSERT_TRUE(stopped_then_shown_again(session, Q1));
  ASSERT_TRUE(type_raw(session, "e"));
  ASSERT_TRUE(session.read_until("EXTRA\r\n", WAIT_MS)) << session.unread();
  for (const char* q : {Q2, Q3, Q4, Q5, Q6, Q7, Q8, Q9}) ASSERT_TRUE(press(session, q, "\r"));
  // The number entry: shown again with the digits typed so far.
  ASSERT_TRUE(press(session, Q10, "12\x1a"));
  ASSERT_TRUE(stopped_then_shown_again(session, std::string(Q10) + "12"));
  ASSERT_TRUE(type_raw(session, "3\r"));
  ASSERT_TRUE(press(session, Q11, "\r"));
  // A directory line: shown again with the line typed so far.
  ASSERT_TRUE(answer(session, Q12, "A:\\デ"));
  ASSERT_TRUE(session.read_until("A:\\デ", WAIT_MS)) << session.unread();
  ASSERT_TRUE(session.write("\x1a"));
  ASSERT_TRUE(stopped_then_shown_again(session, std::string(Q12) + "A:\\デ"));
  ASSERT_TRUE(blocked_in_read(session));
  ASSERT_TRUE(session.write("ータ\r"));
  ASSERT_TRUE(press(session, Q13, "\r"));
  // A stop from outside (kill -TSTP) between the keys of a line.
  ASSERT_TRUE(answer(session, Q14, "D:"));
  ASSERT_TRUE(session.read_until("D:", WAIT_MS));
  ASSERT_TRUE(session.send_signal(SIGTSTP));
  ASSERT_TRUE(stopped_then_shown_again(session, std::string(Q14) + "D:"));
  ASSERT_TRUE(blocked_in_read(session));
  ASSERT_TRUE(session.write("\\\r"));
  for (const char* hint : {"<1/?(help)> : ", "<6/?(help)> : ", "<10/?(help)> : ", "<14/?(help)> : ",
                           "<17/?(help)> : "}) {
    ASSERT_TRUE(press(session, hint, "\r"));
  }
  ASSERT_TRUE(press(session, Q20, "y"));
  EXPECT_EQ(exit_status(session), 0);
  const std::string image = file();
  ASSERT_EQ(image.size(), 200u);
  EXPECT_EQ(image.substr(34, 2), std::string("\x7b\0", 2));  // 123 pages
  EXPECT_EQ(image.substr(120, 13),
            std::string("A:\\\x83\x66\x81\x5b\x83\x5e\\\0", 10) + std::string(3, '\0'));
  EXPECT_EQ(image.substr(40, 4), std::string("D:\\\0", 4));
  const auto after = session.modes();
  ASSERT_TRUE(after);
  EXPECT_TRUE(test_support::same_modes(*before, *after)) << test_support::describe_modes(*after);
}

// What follows a prompt up to the next output of the program's own, for
// checking that no control byte typed is echoed raw.
std::string echoed_after(const std::string& output, const std::string& prompt,
                         const std::string& until) {
  const size_t from = output.find(prompt);
  if (from == std::string::npos) return "<no prompt>";
  const size_t start = from + prompt.size();
  return output.substr(start, output.find(until, start) - start);
}

TEST_F(SetupOnTerminal, lines_are_edited_in_columns_and_control_keys_never_echo_raw) {
  PtySession session(options());
  ASSERT_TRUE(press(session, Q1, "\r"));
  for (const char* q : {Q2, Q3, Q4, Q5, Q6, Q7, Q8, Q9}) ASSERT_TRUE(press(session, q, "\r"));
  // The number entry drops ESC, the cursor key →, Tab and Ctrl-C: 5 is all
  // it takes (↑ goes back a question).
  ASSERT_TRUE(press(session, Q10,
                    "\x1b[C\t\x03"
                    "5\x1b[C\r"));
  ASSERT_TRUE(press(session, Q11, "\r"));
  // Backspace over a double-width character erases both of its columns;
  // Ctrl-U erases the whole line (three columns); Tab and a cursor key are
  // dropped.
  ASSERT_TRUE(answer(session, Q12, "A:\\表\x7f"));
  ASSERT_TRUE(session.read_until("A:\\表\b\b  \b\b", WAIT_MS)) << session.unread();
  ASSERT_TRUE(session.write("\x15"));
  ASSERT_TRUE(session.read_until("\b\b\b   \b\b\b", WAIT_MS)) << session.unread();
  ASSERT_TRUE(session.write("B\t:\x1b[C\\\r"));
  ASSERT_TRUE(press(session, Q13, "\r"));
  // Ctrl-D on an empty line: the field stays empty, and the next question
  // starts on a new line.
  ASSERT_TRUE(answer(session, Q14, "\x04"));
  ASSERT_TRUE(session.read_until("F6", WAIT_MS)) << session.unread();
  for (const char* hint : {"<1/?(help)> : ", "<6/?(help)> : ", "<10/?(help)> : ", "<14/?(help)> : ",
                           "<17/?(help)> : "}) {
    ASSERT_TRUE(press(session, hint, "\r"));
  }
  ASSERT_TRUE(press(session, Q20, "y"));
  EXPECT_EQ(exit_status(session), 0);

  const std::string& out = session.output();
  EXPECT_EQ(echoed_after(out, Q10, "\r\n"), "5");
  EXPECT_EQ(echoed_after(out, Q12, "\n"), "A:\\表\b\b  \b\b\b\b\b   \b\b\bB:\\\r\r");
  // The line end of Ctrl-D, then the question's own "\n" (the terminal
  // adds a CR to each).
  EXPECT_EQ(echoed_after(out, Q14, "F6"), "\r\r\n\r\n");
  const std::string image = file();
  ASSERT_EQ(image.size(), 200u);
  EXPECT_EQ(image.substr(34, 2), std::string("\5\0", 2));
  EXPECT_EQ(image.substr(120, 4), std::string("B:\\\0", 4));
  EXPECT_EQ(image.substr(40, 2), std::string("\0\0", 2));
}

TEST_F(SetupOnTerminal, no_input_declines_the_save_without_waiting) {
  PtyOptions o = options();
  o.stdin_file = "/dev/null";
  PtySession session(o);
  EXPECT_TRUE(session.read_until("SETUP を中断しました。", WAIT_MS)) << session.unread();
  EXPECT_EQ(exit_status(session), 255);
  EXPECT_TRUE(empty_dir());
}

TEST_F(SetupOnTerminal, help_and_version_answer_at_once_and_ask_nothing) {
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{"--help"}, "Usage: tovix-setup [--] [ARGUMENT...]\r\n"},
      {{"extra", "--version", "--help"},
       "tovix-setup (tovix tools) " + std::string(TOVIX_VERSION) + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    PtyOptions o = options();
    o.args = c.args;
    PtySession session(o);
    ASSERT_TRUE(session.started());
    EXPECT_EQ(exit_status(session), 0);
    session.read_for(100);
    EXPECT_TRUE(session.output().starts_with(c.first_line)) << session.output();
    EXPECT_EQ(session.output().find("Tovix setup programme"), std::string::npos);
    EXPECT_TRUE(empty_dir());
  }
  // After "--" an option is one more ignored argument: the questions come.
  PtyOptions o = options();
  o.args = {"--", "--help"};
  PtySession session(o);
  ASSERT_TRUE(session.started());
  EXPECT_TRUE(session.read_until(Q1, WAIT_MS)) << session.unread();
}

}  // namespace
