// The four prompt routines of the setup program and the console input under
// them. Each prints its question, reads the answer, echoes it where the
// console has not already shown it and stores it into the field it is given.
// Output is Shift-JIS on standard output, each prompt out before its answer
// is read.
#ifndef SETUP_PROMPTS_H_
#define SETUP_PROMPTS_H_

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/console_in.h"
#include "setup/settings.h"

// The third argument of ask_number. Any value other than FUNCTION_NUMBER
// behaves as PLAIN_NUMBER.
enum NumberKind : int {
  FUNCTION_NUMBER =
      1,             // a function key's number 1..FUNCTION_COUNT, shown plus one, stored minus one
  PLAIN_NUMBER = 2,  // a count, shown and stored as it is, any value
};

// ask_number's entry buffer: byte 0 the capacity, byte 1 the count taken,
// text from byte 2 ended by a zero byte.
constexpr int NUMBER_ENTRY_CAPACITY = 4;
constexpr int NUMBER_ENTRY_SIZE = NUMBER_ENTRY_CAPACITY + 2;

// What a question's routine gives back: the answer taken (stored in the
// field), or the ↑ key of a terminal, which asks for the question before
// (the field is left as it was).
enum class Asked { ANSWERED, BACK };

// The value read_key gives for the ↑ key of a terminal (byte 11 with the
// key's scan code; a Ctrl-K, or byte 11 from a pipe, is the byte itself).
constexpr int KEY_BACK = -3;

// Where the prompts read and write: the console (console_prompt_console), or
// a test's own.
struct PromptConsole {
  std::function<int()> read_key;                     // raw key without echo; -1 at the end
  std::function<bool(std::string& line)> read_line;  // whole line; false at the end before any byte
  std::function<bool()> line_is_utf8;                // read_line gives UTF-8 to convert
  std::function<void(std::string_view bytes)> write_out;  // standard output
  std::function<void(std::string_view bytes)> echo;       // the line editor's echo at the cursor
  // A whole line offered a start (console_in::read_line_from); empty:
  // read_line, an empty line giving the start.
  std::function<platform::console_in::LineRead(std::string& line, std::string_view start,
                                               bool up_ends)>
      read_line_from;
};
// The console: platform console_in and console_out; lines are UTF-8 when
// standard input is a terminal, but for a Shift-JIS one. Standard output is
// flushed before every read.
PromptConsole console_prompt_console();

// The prompts of one run over one console, with what they keep between
// questions: the question on show (for show_question_again) and whether ↑
// is taken.
class PromptContext {
 public:
  explicit PromptContext(PromptConsole console);

  // Whether ↑ is taken (there is a question to go back to): on, the
  // routines below end with Asked::BACK at ↑ after ending the line; off
  // (the start), it is dropped as every key that a question does not know.
  void set_going_back(bool allowed) { going_back_ = allowed; }

  // Prints "<prompt>  <Yes/n> : " or "<prompt>  <y/No> : " by the field (1
  // or 2), waits for Y, N or RET (the field's value), echoes "YES\n" or
  // "NO\n" and stores the answer.
  Asked ask_yes_no(const char* prompt, YesNo& field);

  // Prints the hint of the field (0 <Normal/e/n>, 1 <o/Extra/n>, 2
  // <o/e/NO>), waits for O, E, N or RET, echoes "NORMAL\n", "EXTRA\n" or
  // "NO USE\n" and stores the answer.
  Asked ask_mode(const char* prompt, AutoInputMode& field);

  // Asks until an answer is accepted: prints "<prompt>  <%d/?(help)> : "
  // with the field plus one (FUNCTION_NUMBER) or "<prompt>  <%d> : " with
  // the field, takes up to three bytes through edit_line and converts them
  // as atoi does. RET alone echoes and keeps the default; for
  // FUNCTION_NUMBER "?" first shows the function table and a number outside
  // 1..FUNCTION_COUNT "\n機能番号が不正です。", and both ask again. Stores
  // n - 1 (FUNCTION_NUMBER) or n. Ends no line.
  Asked ask_number(const char* prompt, int16_t& field, NumberKind kind);

  // Prints "<prompt>  : " and reads one whole line (on a terminal with the
  // console's own editing, which knows the width of every character) into
  // the field as Shift-JIS ended by a zero byte, the rest of the field
  // zeroed. A carriage return before the line feed is not part of the line.
  // A line of more than 79 bytes, or one holding a character that Shift-JIS
  // cannot hold, is refused with a message and asked again. At the end of
  // the input (or Ctrl-D on an empty line) the field is left as it is.
  Asked ask_text(const char* prompt, DirField& field);
  // The same offering the field's text as the answer: on a terminal it
  // stands on the line ready to edit (Ctrl-U empties it), from a pipe an
  // empty line keeps it.
  Asked ask_text_offering(const char* prompt, DirField& field);

  // Raw keys without echo until Y/y (1), N/n (2) or RET, code 13 (current);
  // every other key is dropped. The end of the input counts as RET.
  // KEY_BACK for ↑ while going back is on.
  YesNo read_yes_no_key(YesNo current);

  // Raw keys without echo until O/o (0), E/e (1), N/n (2) or RET (current);
  // every other key is dropped. The end of the input counts as RET.
  // KEY_BACK for ↑ while going back is on.
  AutoInputMode read_mode_key(AutoInputMode current);

  // The number line editor. REQUIRES: buffer[0] holds the capacity c
  // (1..255) and buffer has room for c + 2 bytes. Takes raw keys until RET
  // (or the end of the input): a byte is taken while the count k stays
  // below c - 1, a Shift-JIS double-byte character whole when k + 2 < c as
  // its lead byte comes; taken bytes are echoed at the cursor; backspace (8)
  // erases the last character, both bytes and both screen cells of a
  // double-byte one. Every other control byte (below 0x20, and 0x7F: ESC,
  // Tab, Ctrl-C, the bytes of the cursor keys) is a key it does not know and
  // is dropped, never stored or echoed; so is a lead byte whose next key is
  // one of them or RET or backspace, which then counts on its own. Sets
  // buffer[1] to k, ends the text with a zero byte and returns it (buffer +
  // 2). RET is not echoed and no line end is written. ↑ while going back is
  // on ends it with nullptr, buffer[1] 0.
  char* edit_line(char* buffer);

  // Shows the question that waits for its answer again, with what has been
  // typed for it so far in the number editor: for the console's resume
  // handler, after the program was stopped and continued. The question goes
  // to standard output only when that is a terminal (a redirected output
  // keeps its bytes), without the blank lines it begins with.
  void show_question_again();

 private:
  // One letter key and the answer it gives, for read_choice_key.
  struct Choice {
    char letter;  // upper case; its lower case gives the same answer
    int16_t answer;
  };
  int16_t read_choice_key(std::initializer_list<Choice> choices, int16_t current);
  int next_key();
  Asked back();
  void print(std::string_view bytes) { io_.write_out(bytes); }
  void print_prompt(const char* prompt, std::string_view hint);
  int erase_last_character(const char* text, int k);
  void take_into_entry(char* text, int& k, std::string_view bytes);
  std::optional<std::string> field_text(std::string line);
  std::string line_form(const DirField& field);
  Asked ask_line(const char* prompt, DirField& field, bool offering);

  PromptConsole io_;
  // The question on show and the echo of what has been typed for it so far
  // by the number editor, to show them again after a stop.
  std::string question_on_show_;
  std::string typed_on_show_;
  bool going_back_ = false;
};

// Writes bytes to standard output, then ends the run if a keyboard break
// came meanwhile: the console notices a break while it writes.
void console_write_out(std::string_view bytes);

#endif  // SETUP_PROMPTS_H_
