#include "platform/terminal/console_in_queue.h"

#include <poll.h>

#include <cerrno>

#include "platform/terminal/terminal.h"
#include "platform/text/sjis.h"

namespace platform::console_in {
namespace {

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

Clock::duration pending_delay(std::string_view pending) {
  return pending == std::string_view(&keys::ESC, 1) ? Clock::duration(ESC_DELAY)
                                                    : Clock::duration(SEQUENCE_DELAY);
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

}  // namespace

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

int ms_until_stale(const Input& input) {
  auto left = input.pending_since + pending_delay(input.pending) - Clock::now();
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms < 1 ? 1 : static_cast<int>(ms);
}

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

}  // namespace platform::console_in
