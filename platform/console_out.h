// The programs' standard output and standard error. Bytes are Shift-JIS as
// the programs write them. On a terminal, standard output behaves as the
// PC-98 console: its escape sequences take their PC-98 effect, the text is
// shown in the terminal's encoding, and while the display is active it shares
// the screen model's cursor. Anywhere else the bytes go out exactly as written.
#ifndef PLATFORM_CONSOLE_OUT_H_
#define PLATFORM_CONSOLE_OUT_H_

#include <string_view>

namespace platform::console_out {

// Standard output: unbuffered on a terminal, block-buffered (512 bytes) when
// redirected. Returns false after a write error.
bool write_stdout(std::string_view bytes);
int printf_stdout(const char* format, ...) __attribute__((format(printf, 1, 2)));
void flush_stdout();

// Standard error, never buffered; converted like standard output on a terminal.
void write_stderr(std::string_view bytes);

// Typed text echoed at the cursor straight to the screen (the line editor):
// the controlling terminal when there is one, else standard output.
void echo(std::string_view bytes);

}  // namespace platform::console_out

#endif  // PLATFORM_CONSOLE_OUT_H_
