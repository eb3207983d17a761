#include "platform/console_in.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <chrono>
#include <deque>

#include "platform/charset.h"
#include "platform/display.h"
#include "platform/key_decoder.h"
#include "platform/sjis.h"
#include "platform/terminal.h"

namespace platform::console_in {
namespace {

using Clock = std::chrono::steady_clock;

// A lone ESC is ESC when nothing follows within this delay; an unfinished
// sequence or character is dropped after the longer one (a sequence split
// over a slow link still comes whole within it).
constexpr auto kEscDelay = std::chrono::milliseconds(50);
constexpr auto kSequenceDelay = std::chrono::milliseconds(500);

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
  void (*break_handler)(int) = nullptr;
};

Input& in() {
  static Input input;
  if (!input.initialised) {
    input.initialised = true;
    input.real_tty = terminal::stdin_is_tty();
    input.terminal = input.real_tty;
    charset::Kind kind = charset::terminal_kind();
    input.utf8 = input.real_tty && kind != charset::Kind::shift_jis;
    input.converted = input.real_tty && kind == charset::Kind::other;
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
    case keys::Decoded::plain_byte: {
      Key key = byte_key(d.byte);
      key.typed = std::string(typed);
      input.keys.push_back(std::move(key));
      break;
    }
    case keys::Decoded::text: {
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
    case keys::Decoded::special_key:
      input.keys.push_back(special_key(d.key, typed));
      break;
    case keys::Decoded::cursor_report:
      if (input.querying && !input.reported_column) {
        input.reported_column = d.column;
      } else if (d.key != keys::Pc98Key::none) {
        input.keys.push_back(special_key(d.key, typed));
      }
      break;
    case keys::Decoded::dropped:
    case keys::Decoded::need_more:
      break;
  }
}

Clock::duration pending_delay(const Input& input) {
  return input.pending == "\x1b" ? Clock::duration(kEscDelay) : Clock::duration(kSequenceDelay);
}

void decode_pending(Input& input) {
  while (!input.pending.empty()) {
    bool stale = input.ended || Clock::now() - input.pending_since >= pending_delay(input);
    keys::Decoded d = keys::decode(input.pending, {.utf8 = input.utf8, .final = stale});
    if (d.kind == keys::Decoded::need_more) return;
    add_decoded(input, d, std::string_view(input.pending).substr(0, d.length));
    input.pending.erase(0, d.length);
  }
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

// Reads what the input has ready, without blocking, and decodes it.
void take_in(Input& input) {
  while (!input.ended) {
    pollfd p{input.fd, POLLIN, 0};
    int r = poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buffer[4096];
    ssize_t n = ::read(input.fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      input.ended = true;  // end of file, or a terminal that hung up
      break;
    }
    add_bytes(input, buffer, static_cast<size_t>(n));
    if (static_cast<size_t>(n) < sizeof buffer) break;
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

// Sleeps until the input has something or timeout_ms passes (-1: no limit).
// A signal ends the sleep early.
void sleep_on_input(const Input& input, int timeout_ms) {
  pollfd p{input.fd, POLLIN, 0};
  poll(&p, 1, timeout_ms);
}

int ms_until_stale(const Input& input) {
  auto left = input.pending_since + pending_delay(input) - Clock::now();
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms < 1 ? 1 : static_cast<int>(ms);
}

void handle_signal_flags(Input& input) {
  bool redraw = false;
  if (terminal::take_resized()) redraw = true;
  if (terminal::take_resumed()) {
    if (input.real_tty && terminal::in_raw()) terminal::enter_raw();
    redraw = true;
  }
  if (redraw) {
    display::invalidate();
    display::present();
  }
}

// One line from the keys already queued; true when a line end came. On a
// terminal the keys were typed in raw mode: RETURN is CR, BS erases, other
// special keys do nothing. From a pipe the line ends at LF.
bool line_from_queue(Input& input, std::string& line, bool& any) {
  while (!input.keys.empty()) {
    Key key = std::move(input.keys.front());
    input.keys.pop_front();
    if (!input.terminal) {
      any = true;
      char c = key.bytes[0];
      if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
      line.push_back(c);
      continue;
    }
    if (key.taken > 0) continue;  // half read already by raw reads
    any = true;
    if (!key.special && (key.typed == "\r" || key.typed == "\n")) {
      if (input.real_tty) terminal::write_all(terminal::tty_fd(), "\r\n");
      return true;
    }
    if (key.special) {
      if (key.scan_code == keys::key_data(keys::Pc98Key::bs).scan_code && !line.empty()) {
        size_t at = line.size() - 1;
        while (at > 0 && input.utf8 && (static_cast<uint8_t>(line[at]) & 0xC0) == 0x80) --at;
        line.erase(at);
        if (input.real_tty) terminal::write_all(terminal::tty_fd(), "\b \b");
      }
      continue;
    }
    line += key.typed;
    // The echo shows typed control bytes as "?", in the terminal's own set.
    if (input.real_tty) {
      terminal::write_all(terminal::tty_fd(), charset::utf8_to_terminal(charset::mask_controls(key.typed)));
    }
  }
  return false;
}

// The rest of the line in the terminal's cooked mode, with its own echo.
// Sleeps until fd is readable; a keyboard break that comes before or while it
// sleeps runs the break handler. SIGINT is blocked between the check of the
// flag and the sleep, so a break just before the sleep is never missed.
void sleep_for_line(int fd) {
  sigset_t sigint, old;
  sigemptyset(&sigint);
  sigaddset(&sigint, SIGINT);
  for (;;) {
    sigprocmask(SIG_BLOCK, &sigint, &old);
    if (terminal::break_pending()) {
      sigprocmask(SIG_SETMASK, &old, nullptr);
      check_break();
      continue;
    }
    pollfd p{fd, POLLIN, 0};
    int r = ppoll(&p, 1, nullptr, &old);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (r >= 0 || errno != EINTR) return;
  }
}

bool line_from_tty(Input& input, std::string& line) {
  bool was_raw = terminal::in_raw();
  if (was_raw) terminal::leave_raw();
  // A whole line is read with the terminal's own echo and editing.
  bool held = terminal::keys_held();
  if (held) terminal::set_keys_held(false);
  input.pending.clear();
  const size_t typed_from = line.size();
  bool complete = false;
  for (;;) {
    char buffer[4096];
    sleep_for_line(input.fd);
    ssize_t n = ::read(input.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      check_break();
      continue;
    }
    if (n <= 0) break;  // Ctrl-D on an empty line, or a hang-up
    std::string_view chunk(buffer, static_cast<size_t>(n));
    size_t lf = chunk.find('\n');
    line.append(chunk.substr(0, lf));
    if (lf != std::string_view::npos) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      complete = true;
      break;
    }
  }
  if (held) terminal::set_keys_held(true);
  if (was_raw) terminal::enter_raw();
  // The line comes as UTF-8 whatever the terminal's set (Shift-JIS aside).
  if (input.converted) line = line.substr(0, typed_from) + charset::terminal_to_utf8(line.substr(typed_from));
  return complete;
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
    take_in(input);
    // Keys that deliver no console bytes are taken by the console and give nothing.
    drop_exhausted(input);
    if (!input.keys.empty()) {
      Key& key = input.keys.front();
      result = static_cast<uint8_t>(key.bytes[key.taken++]);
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
    display::present();
    sleep_on_input(input, input.pending.empty() ? -1 : ms_until_stale(input));
  }
}

bool at_end() {
  Input& input = in();
  take_in(input);
  return ended_and_empty(input);
}

bool read_line(std::string& line) {
  Input& input = in();
  check_break();
  line.clear();
  bool any = false;
  take_in(input);
  if (line_from_queue(input, line, any)) return true;
  if (input.real_tty) return line_from_tty(input, line) || any || !line.empty();
  for (;;) {
    if (input.ended && input.pending.empty()) break;
    sleep_for_line(input.fd);
    take_in(input);
    if (line_from_queue(input, line, any)) return true;
  }
  return any;
}

std::optional<int> query_cursor_column(int timeout_ms) {
  Input& input = in();
  int tty = terminal::tty_fd();
  if (!input.real_tty || tty < 0) return std::nullopt;
  bool entered = !terminal::in_raw();
  if (entered) terminal::enter_raw();
  input.querying = true;
  input.reported_column.reset();
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  if (terminal::write_all(tty, "\x1b[6n")) {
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

void set_break_handler(void (*handler)(int)) {
  in().break_handler = handler;
  terminal::set_break_catching(handler != nullptr);
}

bool check_break() {
  if (!terminal::take_break()) return false;
  if (void (*handler)(int) = in().break_handler) handler(2);
  return true;
}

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
