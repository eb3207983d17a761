// The console input of both programs: standard input, one buffer shared by
// key reads and line reads. A terminal's escape sequences are decoded into
// PC-98 keys, which feed two channels: console bytes (what raw console input
// delivers) and the keyboard BIOS key buffer (scan code and character code).
// Input that is not a terminal is console bytes as they are.
// Behind it, private to it: the key queue and the ESC timing
// (console_in_queue.h), the sleeps (console_in_wait.h), a terminal's line
// and its keys (console_in_terminal_line.h); a pipe's lines are in
// console_in_line.cpp and the cursor query in console_in_cursor.cpp.
#ifndef PLATFORM_CONSOLE_IN_H_
#define PLATFORM_CONSOLE_IN_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/key_codes.h"

namespace platform::console_in {

// Console input status: a console byte is waiting. Takes in what the input
// has ready, never blocks.
bool status();

// Raw console input: waits for one byte, without echo (raw mode on a
// terminal while it waits). key_codes::END_OF_INPUT at the end of input. On a terminal a typed
// character arrives as its Shift-JIS bytes (one that Shift-JIS cannot hold is
// dropped): from UTF-8 (also in the C/POSIX locale) or from the locale's set
// through iconv; a Shift-JIS terminal's bytes, and any other input's, are as
// they are.
int read_byte();
// The scan code of the special key (a cursor key, BS: a terminal's escape
// sequence or Backspace) whose console byte read_byte() gave last; 0 when
// that byte was no special key's (typed text, a control key, piped input).
uint8_t last_scan_code();

// Key buffer sense: the key that would be read next, which stays waiting;
// nullopt when none is waiting. Never blocks.
struct KeyData {
  uint8_t scan_code;
  uint8_t char_code;
};
std::optional<KeyData> sense();

// Takes the waiting key out of the key buffer with all its console bytes.
void drop_key();

// Blocks, using no CPU, until a key is waiting or the input has ended.
// Runs the draw handler before it sleeps, and in full after a resize or a
// resume (which also puts raw mode back if it was on). A lone ESC from a
// terminal becomes a key when no byte follows it within 50 ms.
void wait();

// The input has ended and nothing is waiting.
bool at_end();

// Whole-line input. The line holds the text as typed: from a terminal UTF-8
// (converted from the locale's set where that is neither UTF-8 nor
// Shift-JIS) or Shift-JIS bytes on a Shift-JIS terminal; from a pipe the
// bytes as they are; always without its line end. False when the input
// ended before any byte. A keyboard break while it waits, or one that came
// with the end of the input, runs the break handler (keyboard_break.h).
//
// From a pipe the line ends at LF (a CR just before it is not part of it).
// From a terminal the line is edited here, in columns (line_editor.h), and
// echoed in the terminal's set: RET (or Ctrl-J) ends it, Backspace erases
// the last character and all of its columns, Ctrl-U the whole line, Ctrl-D
// on an empty line is the end of the input; other control keys and special
// keys are dropped, never echoed; Ctrl-C breaks and Ctrl-Z stops the
// program as the terminal's signal keys do. The line end, a Ctrl-D and a
// break each go on to a new line.
//
// A line longer than LINE_LIMIT bytes is not held whole: it comes back
// longer than LINE_LIMIT (at most a few bytes longer), the rest read and
// dropped, so that the caller can refuse it.
constexpr size_t LINE_LIMIT = 1024;
bool read_line(std::string& line);

// A line with a start, for a question that offers its current answer: on a
// terminal the line starts out holding `start` (in the form read_line gives
// a line), echoed ready to edit; from a pipe an empty line gives `start`
// back. With up_ends, the ↑ key of a terminal ends the read as BACK (a new
// line is echoed, the line is not kept); from a pipe its byte is text.
enum class LineRead { LINE, END, BACK };
LineRead read_line_from(std::string& line, std::string_view start, bool up_ends);

// Asks the terminal where its cursor is (CSI 6n) and waits up to timeout_ms
// for the reply; keys typed meanwhile stay in the input. The 1-based column,
// or nullopt without a terminal or a reply in time.
std::optional<int> query_cursor_column(int timeout_ms);

// What the program draws while keys are waited for, run in normal context:
// with in_full false before wait() sleeps (bring the terminal up to date),
// with in_full true after a resize or a resume, whatever read waits (draw
// every cell again). nullptr (the start) for nothing.
void set_draw_handler(std::function<void(bool in_full)> handler);

// The handler run, in normal context, when the program continues after a
// stop (SIGTSTP, Ctrl-Z) while it waits for a key or a line, before the next
// key is taken; read_line shows the line typed so far again after it.
// An empty function for none. The handler may hold what it shows (the
// question on show): the console keeps it until the next call.
void set_resume_handler(std::function<void()> handler);

// On: a Ctrl-Z (byte 26) that a raw read takes from a terminal, whose own
// suspend key raw mode turns off, stops the program as that key would.
// Off (the start): the byte is delivered.
void set_suspend_key(bool on);

// Test seam: from now on the input is fd, with empty buffers and the end not
// yet seen. as_terminal decodes it as a terminal's keys (utf8: as a UTF-8
// terminal), but no terminal modes are touched and read_line reads it like a
// pipe, a line ending at CR or LF.
void attach_for_test(int fd, bool as_terminal, bool utf8);

}  // namespace platform::console_in

#endif  // PLATFORM_CONSOLE_IN_H_
