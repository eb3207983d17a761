// The key queue behind the console input, private to console_in: what the
// input has ready taken in a piece at a time and decoded into keys, each
// key holding what the keyboard BIOS reports for it and the console bytes it
// delivers. On a terminal the bytes that do not make a whole key yet wait:
// a lone ESC becomes ESC when nothing follows it within 50 ms, an unfinished
// sequence or character is dropped after 500 ms. The one Input of the
// program stands behind in(); nothing outside console_in includes this.
#ifndef PLATFORM_CONSOLE_IN_QUEUE_H_
#define PLATFORM_CONSOLE_IN_QUEUE_H_

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/charset.h"
#include "platform/terminal/key_decoder.h"

namespace platform::console_in {

using Clock = std::chrono::steady_clock;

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
  std::function<void()> resume_handler;
  bool suspend_key = false;
  uint8_t last_scan_code = 0;  // of the key read_byte took its last byte from
};

// The program's input, set up from standard input on first use.
Input& in();

// Puts one decoded item in the queue: its key, or (for a cursor report while
// the cursor is asked for) the column it reports. `typed` is its bytes as
// they came.
void add_decoded(Input& input, const keys::Decoded& d, std::string_view typed);

// Reads one piece of what the input has ready, without blocking, unless
// enough keys wait already, and decodes it.
void take_in(Input& input);

// Milliseconds (at least 1) until the waiting bytes are taken as they are.
int ms_until_stale(const Input& input);

// The key at the front of the key buffer: keys whose bytes are all read have
// left it; a special key without console bytes has not until it is dropped.
const Key* front_key(const Input& input);

// Takes out the keys at the front whose console bytes are all read.
void drop_exhausted(Input& input);

// The input has ended and no key or byte waits.
bool ended_and_empty(const Input& input);

}  // namespace platform::console_in

#endif  // PLATFORM_CONSOLE_IN_QUEUE_H_
