#include "platform/terminal/console_in.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <chrono>
#include <cwchar>
#include <deque>

#include "platform/process/keyboard_break.h"
#include "platform/process/write_all.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/console_out.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/line_editor.h"
#include "platform/terminal/terminal.h"
#include "platform/text/sjis.h"

namespace platform::console_in {
namespace {

using Clock = std::chrono::steady_clock;

// A lone ESC is ESC when nothing follows within this delay; an unfinished
// sequence or character is dropped after the longer one (a sequence split
// over a slow link still comes whole within it).
constexpr auto ESC_DELAY = std::chrono::milliseconds(50);
constexpr auto SEQUENCE_DELAY = std::chrono::milliseconds(500);

// The input is taken in pieces as the keys are used: no more is read while
// this many keys wait, and at most one piece per read. Endless input (a pipe
// from yes, /dev/zero) then needs no more memory than that.
constexpr size_t KEYS_AHEAD = 1024;
constexpr size_t READ_PIECE = 4096;

// One key in the key buffer: what the keyboard BIOS reports for it and the
// bytes that the console input delivers for it (`taken` of them already read).
struct Key {
  uint8_t scan_code = 0;
  uint8_t char_code = 0;
  std::string bytes;  // console bytes (Shift-JIS)
  size_t taken = 0;
  std::string typed;  // the bytes as the terminal sent them
  bool special = false;
  bool exhausted() const { return taken >= bytes.size(); }
};

struct Input {
  bool initialised = false;
  int fd = STDIN_FILENO;
  bool terminal = false;  // decode escape sequences and characters
  bool real_tty = false;  // a terminal whose modes we own
  bool utf8 = false;
  // A terminal of a set other than UTF-8 and Shift-JIS: its bytes are made
  // UTF-8 before they are decoded.
  bool converted = false;
  charset::TypedText typed_text;
  std::deque<Key> keys;
  std::string pending;  // terminal bytes that do not make a whole key yet
  Clock::time_point pending_since;
  bool ended = false;
  bool querying = false;
  std::optional<int> reported_column;
  void (*draw_handler)(bool in_full) = nullptr;
  void (*resume_handler)() = nullptr;
  bool suspend_key = false;
  uint8_t last_scan_code = 0;  // of the key read_byte took its last byte from
};

Input& in() {
  static Input input;
  if (!input.initialised) {
    input.initialised = true;
    input.real_tty = terminal::stdin_is_tty();
    input.terminal = input.real_tty;
    charset::Kind kind = charset::terminal_kind();
    input.utf8 = input.real_tty && kind != charset::Kind::SHIFT_JIS;
    input.converted = input.real_tty && kind == charset::Kind::OTHER;
  }
  return input;
}

// A plain byte from a pipe: no scan code of its own.
Key byte_key(uint8_t byte) {
  Key key;
  key.char_code = byte;
  key.bytes.assign(1, static_cast<char>(byte));
  key.typed = key.bytes;
  return key;
}

Key special_key(keys::Pc98Key which, std::string_view typed) {
  const keys::Pc98KeyData& data = keys::key_data(which);
  Key key;
  key.scan_code = data.scan_code;
  key.char_code = data.char_code;
  key.bytes = std::string(data.console_bytes);
  key.typed = std::string(typed);
  key.special = true;
  return key;
}

void add_decoded(Input& input, const keys::Decoded& d, std::string_view typed) {
  switch (d.kind) {
    case keys::Decoded::PLAIN_BYTE: {
      Key key = byte_key(d.byte);
      key.typed = std::string(typed);
      input.keys.push_back(std::move(key));
      break;
    }
    case keys::Decoded::TEXT: {
      // A typed character arrives as its Shift-JIS bytes; one that Shift-JIS
      // cannot hold gives no console bytes, so raw reads pass over it, but a
      // line read takes it as typed (and can refuse the line).
      std::optional<std::string> sjis = sjis::from_utf8(typed);
      Key key;
      if (sjis && !sjis->empty()) {
        key.char_code = static_cast<uint8_t>((*sjis)[0]);
        key.bytes = *sjis;
      }
      key.typed = std::string(typed);
      input.keys.push_back(std::move(key));
      break;
    }
    case keys::Decoded::SPECIAL_KEY:
      input.keys.push_back(special_key(d.key, typed));
      break;
    case keys::Decoded::CURSOR_REPORT:
      if (input.querying && !input.reported_column) {
        input.reported_column = d.column;
      } else if (d.key != keys::Pc98Key::NONE) {
        input.keys.push_back(special_key(d.key, typed));
      }
      break;
    case keys::Decoded::DROPPED:
    case keys::Decoded::NEED_MORE:
      break;
  }
}

Clock::duration pending_delay(std::string_view pending) {
  return pending == std::string_view(&keys::ESC, 1) ? Clock::duration(ESC_DELAY) : Clock::duration(SEQUENCE_DELAY);
}

// Decodes the pending bytes item by item and keeps what does not make a
// whole item yet (never more than the longest sequence).
void decode_pending(Input& input) {
  std::string_view rest = input.pending;
  while (!rest.empty()) {
    bool stale = input.ended || Clock::now() - input.pending_since >= pending_delay(rest);
    keys::Decoded d = keys::decode(rest, {.utf8 = input.utf8, .final = stale});
    if (d.kind == keys::Decoded::NEED_MORE) break;
    add_decoded(input, d, rest.substr(0, d.length));
    rest.remove_prefix(d.length);
  }
  input.pending.erase(0, input.pending.size() - rest.size());
}

void add_bytes(Input& input, const char* data, size_t size) {
  if (!input.terminal) {
    for (size_t i = 0; i < size; ++i) input.keys.push_back(byte_key(static_cast<uint8_t>(data[i])));
    return;
  }
  if (input.converted) {
    input.pending += input.typed_text.feed(std::string_view(data, size));
  } else {
    input.pending.append(data, size);
  }
  input.pending_since = Clock::now();
}

// Reads one piece of what the input has ready, without blocking, unless
// enough keys wait already, and decodes it.
void take_in(Input& input) {
  if (input.real_tty) {
    // Keys typed ahead of a stop come before anything typed after it.
    char stashed[READ_PIECE];
    size_t n = terminal::take_stashed_input(stashed, sizeof stashed);
    if (n > 0) add_bytes(input, stashed, n);
  }
  while (!input.ended && input.keys.size() < KEYS_AHEAD) {
    pollfd p{input.fd, POLLIN, 0};
    int r = poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buffer[READ_PIECE];
    ssize_t n = ::read(input.fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      input.ended = true;  // end of file, or a terminal that hung up
      break;
    }
    add_bytes(input, buffer, static_cast<size_t>(n));
    break;
  }
  decode_pending(input);
}

// The key at the front of the key buffer: keys whose bytes are all read have
// left it; a special key without console bytes has not until it is dropped.
const Key* front_key(const Input& input) {
  for (const Key& key : input.keys) {
    if (key.taken > 0 && key.exhausted()) continue;
    return &key;
  }
  return nullptr;
}

void drop_exhausted(Input& input) {
  while (!input.keys.empty() && input.keys.front().exhausted()) input.keys.pop_front();
}

bool ended_and_empty(const Input& input) {
  return input.ended && input.keys.empty() && input.pending.empty();
}

// Blocks the signals whose flags the sleeps look at (a break, a stop and
// its continuation, a resize); `old` gets the mask to sleep with. Checking
// a flag with them blocked and sleeping in ppoll with them unblocked means
// that one arriving just before the sleep is never missed.
void block_wake_signals(sigset_t& old) {
  sigset_t wake;
  sigemptyset(&wake);
  for (int sig : {SIGINT, SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&wake, sig);
  sigprocmask(SIG_BLOCK, &wake, &old);
}

// Sleeps until the input has something or timeout_ms passes (-1: no limit),
// unless a resize or a resume waits to be taken. A signal ends the sleep early.
void sleep_on_input(const Input& input, int timeout_ms) {
  sigset_t old;
  block_wake_signals(old);
  if (!terminal::resize_or_resume_pending()) {
    pollfd p{input.fd, POLLIN, 0};
    timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    ppoll(&p, 1, timeout_ms < 0 ? nullptr : &limit, &old);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

int ms_until_stale(const Input& input) {
  auto left = input.pending_since + pending_delay(input.pending) - Clock::now();
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms < 1 ? 1 : static_cast<int>(ms);
}

// Redraws after a resize or a resume, and after a resume runs the resume
// handler. True when the program has come back from a stop.
bool handle_signal_flags(Input& input) {
  bool redraw = false;
  bool resumed = false;
  if (terminal::take_resized()) redraw = true;
  if (terminal::take_resumed()) {
    if (input.real_tty && terminal::in_raw()) terminal::enter_raw();
    redraw = true;
    resumed = true;
  }
  if (redraw && input.draw_handler) input.draw_handler(true);
  if (resumed && input.resume_handler) input.resume_handler();
  return resumed;
}

// A Ctrl-Z that a raw read takes from the terminal, where the terminal's
// own suspend key is off: it stops the program all the same.
bool suspends(const Input& input, const Key& key) {
  return input.suspend_key && input.real_tty && !key.special && key.taken == 0 &&
         key.typed == "\x1a";
}

// One line from the bytes of a pipe already queued; true when its LF came.
// A line keeps at most LINE_LIMIT + 1 bytes; the rest is read and dropped.
bool pipe_line_from_queue(Input& input, std::string& line, bool& any) {
  while (!input.keys.empty()) {
    Key key = std::move(input.keys.front());
    input.keys.pop_front();
    any = true;
    char c = key.bytes[0];
    if (c == '\n') {
      if (!line.empty() && line.size() <= LINE_LIMIT && line.back() == '\r') line.pop_back();
      return true;
    }
    if (line.size() <= LINE_LIMIT) line.push_back(c);
  }
  return false;
}

// Sleeps until fd is readable or a signal comes. A keyboard break that comes
// before or while it sleeps runs the break handler; a resize or a resume
// that came before it ends it at once. timeout_ms -1: no limit.
void sleep_for_line(int fd, int timeout_ms, bool new_line_first) {
  sigset_t old;
  block_wake_signals(old);
  if (terminal::resize_or_resume_pending()) {
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return;
  }
  if (keyboard_break::pending()) {
    sigprocmask(SIG_SETMASK, &old, nullptr);
    // The break message starts on a line of its own, not after the typing.
    if (new_line_first) write_all(terminal::tty_fd(), "\r\n");
    keyboard_break::end_run_if_pending();
    return;
  }
  pollfd p{fd, POLLIN, 0};
  timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  ppoll(&p, 1, timeout_ms < 0 ? nullptr : &limit, &old);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// A line read from a terminal's keys, and a Shift-JIS lead byte from a
// terminal that does not send UTF-8, waiting for the byte after it.
struct TerminalLine {
  line_editor::Line line{LINE_LIMIT};
  std::string lead;
  bool up_ends = false;  // ↑ ends the read (LineEnd::BACK)
};

enum class LineEnd { OPEN, LINE, NO_LINE, BACK };

// The echo goes out in the terminal's own set (typed text is UTF-8 here
// unless the terminal is a Shift-JIS one).
void echo_on_tty(const Input& input, std::string_view bytes) {
  if (input.real_tty && !bytes.empty()) {
    write_all(terminal::tty_fd(), charset::utf8_to_terminal(bytes));
    terminal::set_line_open(bytes.back() != '\n');
    if (bytes.back() == '\n') console_out::note_line_start();
  }
}

// Columns of a character that Shift-JIS cannot hold, as the terminal shows it.
int unicode_columns(std::string_view utf8) {
  std::mbstate_t state{};
  wchar_t wide = 0;
  size_t n = std::mbrtowc(&wide, utf8.data(), utf8.size(), &state);
  if (n == 0 || n > utf8.size()) return 1;
  return ::wcwidth(wide) == 2 ? 2 : 1;
}

// The seam where a terminal's key becomes a character of a typed line: its
// bytes as the terminal sent them and the columns it takes. A key that is no
// text (a control byte, a special key, half a character) gives no bytes.
line_editor::Character typed_character(const Input& input, const Key& key, std::string& lead) {
  if (key.special || key.typed.empty()) return {};
  auto first = static_cast<uint8_t>(key.typed[0]);
  if (first < 0x20 || first == 0x7F) return {};
  if (input.utf8) {
    if (key.bytes.size() == 2) {
      return {key.typed, sjis::cells_of(static_cast<uint8_t>(key.bytes[0]),
                                        static_cast<uint8_t>(key.bytes[1]))};
    }
    return {key.typed, key.bytes.empty() ? unicode_columns(key.typed) : 1};
  }
  // The terminal sends Shift-JIS: a double-byte character comes as two keys.
  if (!lead.empty()) {
    std::string pair = lead;
    lead.clear();
    if (sjis::is_trail_byte(first)) {
      pair += key.typed;
      return {pair, sjis::cells_of(static_cast<uint8_t>(pair[0]), first)};
    }
  }
  if (sjis::is_lead_byte(first)) {
    lead = key.typed;
    return {};
  }
  return {key.typed, 1};
}

// After a stop, the question is shown again (by the resume handler) and the
// line typed so far after it.
void resume_line(Input& input, TerminalLine& read) {
  if (!handle_signal_flags(input)) return;
  read.line.set_layout(console_out::terminal_column(), terminal::size().columns);
  echo_on_tty(input, read.line.text());
}

// The editing keys of a line, and the signal keys where a raw read queued
// them as bytes; every other key that is no text is dropped.
LineEnd apply_line_key(Input& input, TerminalLine& read, const Key& key) {
  if (key.special) {
    if (key.scan_code == keys::key_data(keys::Pc98Key::BS).scan_code) {
      echo_on_tty(input, read.line.erase_last());
    }
    if (read.up_ends && key.scan_code == keys::key_data(keys::Pc98Key::UP).scan_code) {
      echo_on_tty(input, "\r\n");
      return LineEnd::BACK;
    }
    return LineEnd::OPEN;
  }
  if (key.typed.size() == 1) {
    switch (key.typed[0]) {
      case '\r':
      case '\n':
        echo_on_tty(input, "\r\n");
        return LineEnd::LINE;
      case 0x15:  // Ctrl-U
        echo_on_tty(input, read.line.erase_all());
        return LineEnd::OPEN;
      case 0x04:  // Ctrl-D: the end of the input on an empty line
        if (!read.line.empty()) return LineEnd::OPEN;
        echo_on_tty(input, "\r\n");
        return LineEnd::NO_LINE;
      case 0x03:  // Ctrl-C, Ctrl-\ and Ctrl-Z as the terminal's keys would act
      case 0x1c:
        if (!input.real_tty) break;
        echo_on_tty(input, "\r\n");
        raise(key.typed[0] == 0x03 ? SIGINT : SIGQUIT);
        keyboard_break::end_run_if_pending();
        return LineEnd::OPEN;
      case 0x1a:
        if (!input.real_tty) break;
        terminal::suspend();
        resume_line(input, read);
        return LineEnd::OPEN;
      default:
        break;
    }
  }
  echo_on_tty(input, read.line.append(typed_character(input, key, read.lead)));
  return LineEnd::OPEN;
}

LineEnd edit_from_queue(Input& input, TerminalLine& read) {
  while (!input.keys.empty()) {
    Key key = std::move(input.keys.front());
    input.keys.pop_front();
    if (key.taken > 0) continue;  // half read already by raw reads
    LineEnd end = apply_line_key(input, read, key);
    if (end != LineEnd::OPEN) return end;
  }
  return LineEnd::OPEN;
}

// The start of a line: its bytes taken as if typed, in the terminal's form.
void start_line(const Input& input, TerminalLine& read, std::string_view start) {
  Input typed;
  typed.utf8 = input.utf8;
  for (std::string_view rest = start; !rest.empty();) {
    keys::Decoded d = keys::decode(rest, {.utf8 = input.utf8, .final = true});
    if (d.length == 0) break;
    add_decoded(typed, d, rest.substr(0, d.length));
    rest.remove_prefix(d.length);
  }
  for (const Key& key : typed.keys) read.line.append(typed_character(input, key, read.lead));
  echo_on_tty(input, read.line.text());
}

// A whole line from a terminal, edited here: the terminal holds the keys
// without echo or line editing, its signal keys on (Ctrl-C a break, Ctrl-Z a
// stop, as the terminal's own line input had them).
// The line starts out holding start; with up_ends ↑ ends it as BACK.
LineEnd line_from_terminal(Input& input, std::string& line, std::string_view start, bool up_ends) {
  bool was_raw = terminal::in_raw();
  if (was_raw) terminal::leave_raw();
  bool held = terminal::keys_held();
  if (!held) terminal::set_keys_held(true);
  TerminalLine read;
  read.up_ends = up_ends;
  // The echo starts where the question left the cursor; the editor follows
  // the terminal's wrap from there.
  if (input.real_tty) read.line.set_layout(console_out::terminal_column(), terminal::size().columns);
  start_line(input, read, start);
  LineEnd end = LineEnd::OPEN;
  for (;;) {
    if (keyboard_break::pending()) sleep_for_line(input.fd, 0, input.real_tty);
    resume_line(input, read);
    take_in(input);
    end = edit_from_queue(input, read);
    if (end != LineEnd::OPEN || ended_and_empty(input)) break;
    if (input.keys.empty()) {
      sleep_for_line(input.fd, input.pending.empty() ? -1 : ms_until_stale(input),
                     input.real_tty);
    }
  }
  if (!held) terminal::set_keys_held(false);
  if (was_raw) terminal::enter_raw();
  line = end == LineEnd::BACK ? std::string() : read.line.text();
  if (end == LineEnd::OPEN) end = line.empty() ? LineEnd::NO_LINE : LineEnd::LINE;
  return end;
}

}  // namespace

bool status() {
  Input& input = in();
  take_in(input);
  // A special key that delivers no console bytes stands in front of the keys
  // typed after it until it is sensed and taken out.
  const Key* key = front_key(input);
  return key != nullptr && !key->exhausted();
}

int read_byte() {
  Input& input = in();
  bool entered = false;
  if (input.real_tty && !terminal::in_raw()) {
    terminal::enter_raw();
    entered = true;
  }
  int result = -1;
  for (;;) {
    handle_signal_flags(input);
    take_in(input);
    // Keys that deliver no console bytes are taken by the console and give nothing.
    drop_exhausted(input);
    if (!input.keys.empty() && suspends(input, input.keys.front())) {
      input.keys.pop_front();
      terminal::suspend();
      continue;
    }
    if (!input.keys.empty()) {
      Key& key = input.keys.front();
      result = static_cast<uint8_t>(key.bytes[key.taken++]);
      input.last_scan_code = key.special ? key.scan_code : 0;
      drop_exhausted(input);
      break;
    }
    if (ended_and_empty(input)) break;
    wait();
  }
  if (entered) terminal::leave_raw();
  return result;
}

std::optional<KeyData> sense() {
  Input& input = in();
  take_in(input);
  const Key* key = front_key(input);
  if (key == nullptr) return std::nullopt;
  return KeyData{key->scan_code, key->char_code};
}

void drop_key() {
  Input& input = in();
  while (!input.keys.empty() && input.keys.front().taken > 0 && input.keys.front().exhausted()) {
    input.keys.pop_front();
  }
  if (!input.keys.empty()) input.keys.pop_front();
}

void wait() {
  Input& input = in();
  for (;;) {
    handle_signal_flags(input);
    take_in(input);
    if (!input.keys.empty() || ended_and_empty(input)) return;
    if (input.draw_handler) input.draw_handler(false);
    sleep_on_input(input, input.pending.empty() ? -1 : ms_until_stale(input));
  }
}

bool at_end() {
  Input& input = in();
  take_in(input);
  return ended_and_empty(input);
}

bool read_line(std::string& line) { return read_line_from(line, {}, false) == LineRead::LINE; }

LineRead read_line_from(std::string& line, std::string_view start, bool up_ends) {
  Input& input = in();
  keyboard_break::end_run_if_pending();
  line.clear();
  if (input.terminal) {
    const LineEnd end = line_from_terminal(input, line, start, up_ends);
    if (end == LineEnd::LINE) return LineRead::LINE;
    if (end == LineEnd::BACK) return LineRead::BACK;
    keyboard_break::end_run_if_pending();  // a break that came with the end of the input wins
    return LineRead::END;
  }
  bool any = false;
  for (;;) {
    handle_signal_flags(input);
    take_in(input);
    if (pipe_line_from_queue(input, line, any)) break;
    if (ended_and_empty(input)) {
      keyboard_break::end_run_if_pending();  // a break that came with the end of the input wins
      if (!any) return LineRead::END;
      break;
    }
    if (input.keys.empty()) sleep_for_line(input.fd, -1, false);
  }
  if (line.empty()) line = start;
  return LineRead::LINE;
}

uint8_t last_scan_code() { return in().last_scan_code; }

std::optional<int> query_cursor_column(int timeout_ms) {
  Input& input = in();
  int tty = terminal::tty_fd();
  if (!input.real_tty || tty < 0) return std::nullopt;
  bool entered = !terminal::in_raw();
  if (entered) terminal::enter_raw();
  input.querying = true;
  input.reported_column.reset();
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  if (write_all(tty, "\x1b[6n")) {
    for (;;) {
      take_in(input);
      if (input.reported_column || input.ended) break;
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      sleep_on_input(input, static_cast<int>(left));
    }
  }
  input.querying = false;
  if (entered) terminal::leave_raw();
  return input.reported_column;
}

void set_draw_handler(void (*handler)(bool in_full)) { in().draw_handler = handler; }

void set_resume_handler(void (*handler)()) { in().resume_handler = handler; }

void set_suspend_key(bool on) { in().suspend_key = on; }

void attach_for_test(int fd, bool as_terminal, bool utf8) {
  Input& input = in();
  input.fd = fd;
  input.terminal = as_terminal;
  input.real_tty = false;
  input.utf8 = as_terminal && utf8;
  input.converted = false;
  input.keys.clear();
  input.pending.clear();
  input.ended = false;
  input.querying = false;
}

}  // namespace platform::console_in
