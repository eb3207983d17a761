// Standard output and standard error as the PC-98 console: a 512-byte block
// buffer into files and pipes, the console's escape sequences and Shift-JIS
// text translated for a terminal, and the screen model while it is drawn.
#include "platform/terminal/console_out.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/process/write_all.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/cursor_column.h"
#include "platform/terminal/display.h"
#include "platform/terminal/key_sequences.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/texts.h"
#include "platform/text/format.h"
#include "platform/text/sjis.h"

namespace platform::console_out {
namespace {

constexpr size_t BLOCK_SIZE = 512;       // the C library's buffer for a redirected stream
constexpr size_t LONGEST_SEQUENCE = 32;  // past this an unfinished sequence goes out as text
constexpr std::string_view TERMINAL_CLEAR = "\x1b[H\x1b[2J";

// One stream's bytes on their way to a terminal or to the screen model: the
// escape sequences taken out, the text converted, a sequence or a lead byte
// cut by the end of one write held for the next.
class ConsoleTranslator {
 public:
  // The bytes for the terminal.
  std::string to_terminal(std::string_view bytes) {
    std::string out;
    decoder_.set_width(display::width());
    decoder_.set_glyph(charset::glyph_function(charset::terminal_kind()));
    split(
        bytes, [&](std::string_view text) { out += decoder_.feed(text); },
        [&](std::string_view sequence) { out += terminal_effect(sequence); });
    return out;
  }

  // The bytes written into the screen model.
  void to_model(std::string_view bytes, Screen& screen) {
    split(
        bytes, [&](std::string_view text) { screen.write(text); },
        [&](std::string_view sequence) {
          if (clears_screen(sequence)) screen.clear_all();
        });
  }

 private:
  static bool clears_screen(std::string_view sequence) {
    return sequence == "\x1b[2J" || sequence == "\x1b*";
  }

  static std::string terminal_effect(std::string_view sequence) {
    if (clears_screen(sequence)) return std::string(TERMINAL_CLEAR);  // the PC-98 homes too
    if (sequence.substr(0, 3) == "\x1b[>") return {};  // PC-98 modes: nothing to show
    return std::string(sequence);
  }

  // Where a sequence that starts at text[0] (an ESC) ends: its length, or 0
  // when text ends first.
  static size_t sequence_length(std::string_view text) {
    if (text.size() < 2) return 0;
    if (text[1] != '[') return 2;  // ESC * and every other two-byte escape
    for (size_t i = 2; i < text.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(text[i]);
      if (b >= 0x40 && b <= 0x7E) return i + 1;
      if (b < 0x20 || b > 0x3F) return i;  // not a sequence byte: it ends here, malformed
    }
    return 0;
  }

  template <typename Text, typename Sequence>
  void split(std::string_view bytes, Text text, Sequence sequence) {
    std::string joined;
    if (!held_.empty()) {
      joined = held_ + std::string(bytes);
      held_.clear();
      bytes = joined;
    }
    while (!bytes.empty()) {
      size_t esc = bytes.find(keys::ESC);
      if (esc != 0) {
        size_t n = esc == std::string_view::npos ? bytes.size() : esc;
        text(bytes.substr(0, n));
        bytes.remove_prefix(n);
        continue;
      }
      size_t n = sequence_length(bytes);
      if (n == 0) {
        if (bytes.size() < LONGEST_SEQUENCE) {
          held_ = std::string(bytes);
          return;
        }
        n = bytes.size();
      }
      sequence(bytes.substr(0, n));
      bytes.remove_prefix(n);
    }
  }

  std::string held_;  // an escape sequence not yet complete
  sjis::StreamDecoder decoder_{sjis::AmbiguousWidth::NARROW};
};

struct Stream {
  int fd;
  std::optional<bool> is_terminal;  // asked once, at first use
  ConsoleTranslator translator;
  bool terminal() {
    if (!is_terminal) is_terminal = isatty(fd) == 1;
    return *is_terminal;
  }
};

struct State {
  Stream out{STDOUT_FILENO, std::nullopt, {}};
  Stream err{STDERR_FILENO, std::nullopt, {}};
  ConsoleTranslator echo;
  std::string buffer;  // redirected standard output not yet written
  bool failed = false;
  int error = 0;  // errno of the failed write
  bool flush_registered = false;
  bool err_in_locale = false;  // a redirected standard error converted as a terminal's
  CursorColumn column;         // of the terminal's cursor after what went to it here
};

State& state() {
  static State s;
  return s;
}

void flush_at_exit() { flush_stdout(); }

// Writes bytes to standard output; remembers the first failure.
bool put_out(State& s, std::string_view bytes) {
  errno = 0;
  if (!write_all(s.out.fd, bytes)) {
    s.failed = true;
    if (s.error == 0) s.error = errno != 0 ? errno : EIO;
  }
  return !s.failed;
}

bool write_buffered(State& s, std::string_view bytes) {
  if (!s.flush_registered) {
    s.flush_registered = true;
    std::atexit(flush_at_exit);
  }
  while (!s.failed && !bytes.empty()) {
    size_t room = BLOCK_SIZE - s.buffer.size();
    size_t n = bytes.size() < room ? bytes.size() : room;
    s.buffer.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
    if (s.buffer.size() == BLOCK_SIZE) {
      put_out(s, s.buffer);
      s.buffer.clear();
    }
  }
  return !s.failed;
}

// Typed bytes as an echo on a terminal may show them: every control byte
// but the line editor's backspace as "?".
std::string echo_shown(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) {
    if (c != '\b' && (static_cast<uint8_t>(c) < 0x20 || c == 0x7F)) c = '?';
  }
  return out;
}

}  // namespace

bool write_stdout(std::string_view bytes) {
  State& s = state();
  if (s.failed) return false;
  if (!s.out.terminal()) return write_buffered(s, bytes);
  if (display::active()) {
    s.out.translator.to_model(bytes, display::screen());
    return true;
  }
  std::string text = s.out.translator.to_terminal(bytes);
  s.column.feed(bytes, terminal::size().columns);
  if (!text.empty()) put_out(s, text);
  return !s.failed;
}

bool write_stdout_as_is(std::string_view bytes) {
  State& s = state();
  if (s.failed) return false;
  if (!s.out.terminal()) return write_buffered(s, bytes);
  put_out(s, bytes);
  return !s.failed;
}

int printf_stdout(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = vformat(format, args);
  va_end(args);
  return write_stdout(text) ? static_cast<int>(text.size()) : -1;
}

void flush_stdout() {
  State& s = state();
  if (s.buffer.empty()) return;
  if (!s.failed) put_out(s, s.buffer);
  s.buffer.clear();
}

Status stdout_status() {
  const State& s = state();
  return s.failed ? Status::from_errno("standard output", s.error) : Status();
}

bool report_stdout_error() {
  flush_stdout();
  const Status status = stdout_status();
  if (status.ok()) return false;
  write_stderr(std::string(texts::STDOUT_FAILED) + status.reason() + "\n");
  return true;
}

void write_stderr(std::string_view bytes) {
  State& s = state();
  // What standard output holds goes first, so that both streams into one
  // file or pipe read in the order things happened.
  flush_stdout();
  if (!s.err.terminal() && !s.err_in_locale) {
    write_all(s.err.fd, bytes);
  } else if (display::active()) {
    s.err.translator.to_model(bytes, display::screen());
    display::present();
  } else {
    s.column.feed(bytes, terminal::size().columns);
    write_all(s.err.fd, s.err.translator.to_terminal(bytes));
  }
}

void set_stderr_in_locale() { state().err_in_locale = true; }

void echo(std::string_view bytes) {
  State& s = state();
  if (display::active()) {
    s.echo.to_model(echo_shown(bytes), display::screen());
    display::present();
  } else if (int fd = terminal::tty_fd(); fd >= 0) {
    s.column.feed(echo_shown(bytes), terminal::size().columns);
    write_all(fd, s.echo.to_terminal(echo_shown(bytes)));
  } else {
    write_stdout(s.out.terminal() ? echo_shown(bytes) : std::string(bytes));
  }
}

int terminal_column() { return state().column.column(); }

void note_line_start() { state().column.line_start(); }

std::string outside_text_for_stdout(std::string_view text) {
  return state().out.terminal() ? charset::mask_outside_text(text) : std::string(text);
}

std::string outside_text_for_stderr(std::string_view text) {
  return state().err.terminal() ? charset::mask_outside_text(text) : std::string(text);
}

void attach_for_test(int out_fd, bool out_is_terminal, int err_fd, bool err_is_terminal) {
  State& s = state();
  bool registered = s.flush_registered;
  s = State{};
  s.flush_registered = registered;
  s.out.fd = out_fd;
  s.out.is_terminal = out_is_terminal;
  s.err.fd = err_fd;
  s.err.is_terminal = err_is_terminal;
}

}  // namespace platform::console_out
