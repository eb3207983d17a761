// setup at the edges of its life on a terminal: keys typed in the same burst
// as a stop or a break, ↓, ← and → at the key and number questions, an end by a
// signal while a question waits, and a directory line erased across the
// terminal's wrap at its right margin.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "setup_on_terminal.h"
#include "support/terminal_grid.h"

namespace {

class SetupEdges : public SetupOnTerminal {
 protected:
  // Every question before the temporary directory's with its default (the
  // number question with `pages`).
  static ::testing::AssertionResult up_to_the_temporary_directory(PtySession& session,
                                                                  const std::string& pages = "\r") {
    for (const char* q : {Q1, Q2, Q3, Q4, Q5, Q6, Q7, Q8, Q9}) {
      if (auto r = press(session, q, "\r"); !r) return r;
    }
    if (auto r = press(session, Q10, pages); !r) return r;
    return press(session, Q11, "\r");
  }
  // Every question after the temporary directory's with its default, and a yes
  // to the save.
  static ::testing::AssertionResult the_rest_saved(PtySession& session) {
    if (auto r = press(session, Q13, "\r"); !r) return r;
    if (auto r = answer(session, Q14, "\r"); !r) return r;
    for (const char* hint : {"<1/?(help)> : ", "<6/?(help)> : ", "<10/?(help)> : ",
                             "<14/?(help)> : ", "<17/?(help)> : "}) {
      if (auto r = press(session, hint, "\r"); !r) return r;
    }
    return press(session, Q20, "y");
  }
  // The temporary directory as saved, up to its terminator.
  std::string temporary_directory() const {
    const std::string image = file();
    if (image.size() != 200) return "<no file>";
    return image.substr(120, image.find('\0', 120) - 120);
  }
  int16_t pages() const {
    const std::string image = file();
    if (image.size() != 200) return -1;
    return static_cast<int16_t>(static_cast<uint8_t>(image[34]) | static_cast<uint8_t>(image[35])
                                                                      << 8);
  }
};

TEST_F(SetupEdges, keys_typed_with_ctrl_z_act_after_fg_and_never_reach_the_shell) {
  PtySession session(options());
  for (const char* q : {Q1, Q2, Q3, Q4, Q5, Q6, Q7, Q8, Q9}) ASSERT_TRUE(press(session, q, "\r"));
  // A number entry: the 2 typed after Ctrl-Z comes after fg.
  ASSERT_TRUE(press(session, Q10,
                    "4\x1a"
                    "2"));
  ASSERT_TRUE(stopped_then_shown_again(session, std::string(Q10) + "4"));
  ASSERT_TRUE(session.read_until("2", WAIT_MS)) << session.unread();
  ASSERT_TRUE(type_raw(session, "\r"));
  ASSERT_TRUE(press(session, Q11, "\r"));
  // A directory line, where the terminal's own suspend key stops setup: what
  // came before it in the same burst is neither lost nor left to the shell.
  ASSERT_TRUE(answer(session, Q12, "abc\x1a"));
  ASSERT_TRUE(session.wait_stopped(WAIT_MS));
  EXPECT_EQ(session.pending_input(), 0) << "keys left for the shell to read";
  ASSERT_TRUE(stopped_then_shown_again(session, Q12));
  ASSERT_TRUE(session.read_until("abc", WAIT_MS)) << session.unread();
  ASSERT_TRUE(blocked_in_read(session));
  ASSERT_TRUE(session.write("\r"));
  ASSERT_TRUE(the_rest_saved(session));
  EXPECT_EQ(exit_status(session), 0);
  EXPECT_EQ(pages(), 42);
  EXPECT_EQ(temporary_directory(), "abc\\");
}

TEST_F(SetupEdges, a_break_discards_the_keys_typed_before_it) {
  PtySession session(options());
  ASSERT_TRUE(up_to_the_temporary_directory(session));
  ASSERT_TRUE(answer(session, Q12, "xy\x03"));
  EXPECT_EQ(exit_status(session), 255);
  EXPECT_EQ(session.pending_input(), 0) << "typed-ahead keys left for the shell";
}

TEST_F(SetupEdges, down_is_dropped_at_the_key_and_number_questions) {
  PtySession session(options());
  // Normal and application cursor mode; ↓ neither answers nor ends the entry.
  ASSERT_TRUE(press(session, Q1, "\x1b[B"));
  EXPECT_FALSE(session.read_until("\r\n", 300)) << "↓ answered: " << session.unread();
  ASSERT_TRUE(type_raw(session, "o"));
  ASSERT_TRUE(session.read_until("NORMAL\r\n", WAIT_MS)) << session.unread();
  for (const char* q : {Q2, Q3, Q4, Q5, Q6, Q7, Q8, Q9}) ASSERT_TRUE(press(session, q, "\r"));
  ASSERT_TRUE(press(session, Q10,
                    "\x1bOB"
                    "7\x1b[B"
                    "\r"));
  ASSERT_TRUE(press(session, Q11, "\r"));
  ASSERT_TRUE(answer(session, Q12, "\r"));
  ASSERT_TRUE(the_rest_saved(session));
  EXPECT_EQ(exit_status(session), 0);
  EXPECT_EQ(file().substr(2, 2), std::string("\0\0", 2));  // NORMAL
  EXPECT_EQ(pages(), 7);
}

// ← and → in both cursor modes neither erase nor end a number; BackSpace
// (DEL from the terminal) erases, and so does a piped byte 8.
TEST_F(SetupEdges, left_and_right_are_dropped_at_the_number_questions) {
  PtySession session(options());
  ASSERT_TRUE(up_to_the_temporary_directory(session,
                                            "78"
                                            "\x1b[D\x1b[C\x1bOD\x1bOC"
                                            "\x7f"
                                            "9\r"));
  ASSERT_TRUE(answer(session, Q12, "\r"));
  ASSERT_TRUE(press(session, Q13, "\r"));
  ASSERT_TRUE(answer(session, Q14, "\r"));
  ASSERT_TRUE(press(session, "<1/?(help)> : ", "1\x1b[D5\x1b[C\r"));
  for (const char* hint :
       {"<6/?(help)> : ", "<10/?(help)> : ", "<14/?(help)> : ", "<17/?(help)> : "}) {
    ASSERT_TRUE(press(session, hint, "\r"));
  }
  ASSERT_TRUE(press(session, Q20, "y"));
  EXPECT_EQ(exit_status(session), 0) << session.output();
  EXPECT_EQ(pages(), 79);
  EXPECT_EQ(file().substr(20, 2), std::string("\x0e\x00", 2));  // F6 15, stored 14

  // Piped: byte 8 is BackSpace.
  PtyOptions piped = options();
  piped.stdin_bytes =
      std::string(9, '\r') + "12\b3\r" + "n\r" + "\r" + "data\n" + std::string(5, '\r') + "y";
  PtySession from_pipe(piped);
  EXPECT_EQ(exit_status(from_pipe), 0) << from_pipe.output();
  EXPECT_EQ(pages(), 13);
}

TEST_F(SetupEdges, an_end_by_a_signal_ends_the_line_of_the_waiting_question_first) {
  struct Case {
    const char* label;
    int signal;
    bool at_the_directory;  // else at the first question
    std::string typed;      // the directory line typed so far
  };
  const Case cases[] = {
      {"SIGTERM at a key question", SIGTERM, false, ""},
      {"SIGPIPE at a key question", SIGPIPE, false, ""},
      {"SIGHUP with a directory line half typed", SIGHUP, true, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PtySession session(options());
    if (c.at_the_directory) {
      ASSERT_TRUE(up_to_the_temporary_directory(session));
      ASSERT_TRUE(answer(session, Q12, c.typed));
      ASSERT_TRUE(session.read_until(c.typed, WAIT_MS)) << session.unread();
    } else {
      ASSERT_TRUE(session.read_until(Q1, WAIT_MS));
    }
    ASSERT_TRUE(blocked_in_read(session));
    ASSERT_TRUE(session.send_signal(c.signal));
    EXPECT_EQ(exit_status(session), 128 + c.signal);
    std::string after = session.unread();  // before read_for moves the mark
    after += session.read_for(50);
    EXPECT_EQ(after, "\r\n");
  }
  // Into a file the output ends where it ends, after the question.
  PtyOptions o = options();
  o.stdout_file = dir_ + "/out";
  PtySession session(o);
  ASSERT_TRUE(session.wait_reading(true, WAIT_MS));
  ASSERT_TRUE(session.send_signal(SIGTERM));
  EXPECT_EQ(exit_status(session), 128 + SIGTERM);
  const std::string out = temp_.read("out");
  EXPECT_EQ(out.substr(out.size() < 3 ? 0 : out.size() - 3), " : ");
  EXPECT_EQ(session.output(), "");
}

TEST_F(SetupEdges,
       a_directory_line_erased_across_the_wrap_at_the_right_margin_is_what_the_screen_shows) {
  // The question takes 48 of the 80 columns: 31 a fill the row up to its
  // last column, which a two-column character does not fit in.
  const std::string question = " -> テンポラリディレクトリを指定してください  : ";
  const std::string a30(30, 'a'), a31(31, 'a'), a32(32, 'a');
  struct Case {
    const char* label;
    std::string keys;  // BackSpace is DEL, Ctrl-U 0x15
    std::string line;
  };
  const Case cases[] = {
      {"日 wrapped, two erasures", a31 + "日\x7f\x7fZ", a30 + "Z"},
      {"the last column filled, then erased", a32 + "\x7fZ", a31 + "Z"},
      {"a wrapped line erased whole",
       a31 + "日" +
           "\x15"
           "b",
       "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PtySession session(options());
    ASSERT_TRUE(up_to_the_temporary_directory(session));
    ASSERT_TRUE(answer(session, Q12, c.keys + "\r"));
    ASSERT_TRUE(session.read_until(Q13, WAIT_MS)) << session.unread();
    test_support::TerminalGrid grid(25, 80, "UTF-8");
    grid.follow_wrap();
    grid.apply(session.output());
    int row = 25;
    while (row > 1 && grid.row(row).rfind(question, 0) != 0) --row;
    EXPECT_EQ(grid.row(row), question + c.line);
    EXPECT_NE(grid.row(row + 1).find("シンプルモード"), std::string::npos) << grid.row(row + 1);
    ASSERT_TRUE(type_raw(session, "\r"));
    ASSERT_TRUE(answer(session, Q14, "\r"));
    for (const char* hint : {"<1/?(help)> : ", "<6/?(help)> : ", "<10/?(help)> : ",
                             "<14/?(help)> : ", "<17/?(help)> : "}) {
      ASSERT_TRUE(press(session, hint, "\r"));
    }
    ASSERT_TRUE(press(session, Q20, "y"));
    EXPECT_EQ(exit_status(session), 0);
    EXPECT_EQ(temporary_directory(), c.line + "\\");
  }
}

}  // namespace
