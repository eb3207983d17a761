// The programs' standard output and standard error. Bytes are Shift-JIS as
// the programs write them. On a terminal, standard output behaves as the
// PC-98 console: its escape sequences take their PC-98 effect, the text is
// shown in the terminal's encoding, and while the display is active it shares
// the screen model's cursor. Anywhere else the bytes go out exactly as written.
//
// The PC-98 sequences on a terminal: "\x1b[>1h" and "\x1b[>1l" (function-key
// line) and every other "\x1b[>..." mode change nothing visible; "\x1b[2J"
// and "\x1b*" clear the screen and home the cursor (never passed on as they
// are: a terminal would take ESC * as a character-set designation and swallow
// the byte after it); other CSI sequences pass unchanged. In the screen model
// the clears clear it and every other sequence is dropped. Text is converted
// glyph by glyph for the terminal's character set as charset::glyph shows
// it (UTF-8, also in the C/POSIX locale; Shift-JIS with the row-8 box
// characters; any other set through iconv).
#ifndef PLATFORM_CONSOLE_OUT_H_
#define PLATFORM_CONSOLE_OUT_H_

#include <string_view>

#include "platform/process/status.h"

namespace platform::console_out {

// Standard output: unbuffered on a terminal, block-buffered (512 bytes) when
// redirected, the buffer written out at exit. Returns false after a write
// error (and for every write after it).
bool write_stdout(std::string_view bytes);
int printf_stdout(const char* format, ...) __attribute__((format(printf, 1, 2)));
void flush_stdout();
// Bytes already in the encoding of the terminal or the file (the tally as
// UTF-8 data): written as they are, never converted, on a terminal too;
// buffered and failing as write_stdout. REQUIRES: the display is not active.
bool write_stdout_as_is(std::string_view bytes);
// How the first write to standard output that failed went (closed, full, a
// pipe nobody reads); success while every write has gone out.
Status stdout_status();
// Flushes standard output; after a write error writes
// "標準出力に書き込めません: <reason>\n" to standard error and returns true.
bool report_stdout_error();

// Standard error, never buffered; what standard output holds is written out
// first; converted like standard output on a terminal
// (into the screen model, drawn at once, while the display is active).
void write_stderr(std::string_view bytes);

// From now on standard error shows its text in the locale's encoding
// wherever it goes, into a file or a pipe too, converted as for a terminal
// (the data modes, whose output is in that encoding as well). Before it, a
// redirected standard error takes the Shift-JIS bytes as they are.
void set_stderr_in_locale();

// Typed text echoed at the cursor straight to the screen (the line editor):
// the screen model while the display is active, else the controlling
// terminal when there is one, else standard output. What reaches a terminal
// or the model shows every control byte but backspace (8) as "?", so that no
// typed or piped byte works as a control sequence; into a redirected
// standard output the bytes go as they are.
void echo(std::string_view bytes);

// Where the terminal's cursor stands on its row after what was written to a
// terminal here (standard output, standard error, the echo): the columns
// before it (cursor_column.h). note_line_start: a line end that went to the
// terminal another way (the line editor's).
int terminal_column();
void note_line_start();

// Text from outside the program (a file name, a value, a system's reason
// for a failure), in the locale's encoding, for standard output or standard
// error: where that stream is a terminal its control characters and the
// bytes that are no character of the locale's set become "?"
// (charset::mask_outside_text), elsewhere the bytes stay as they are. Mask
// it before it is converted into the programs' Shift-JIS and put into the line.
std::string outside_text_for_stdout(std::string_view text);
std::string outside_text_for_stderr(std::string_view text);

// Test seam: standard output and standard error become out_fd and err_fd,
// taken for terminals or not as given; buffers and conversion state start
// empty. Pending buffered bytes are dropped.
void attach_for_test(int out_fd, bool out_is_terminal, int err_fd, bool err_is_terminal);

}  // namespace platform::console_out

#endif  // PLATFORM_CONSOLE_OUT_H_
