#include "platform/terminal/console_in.h"

#include "platform/terminal/console_in_queue.h"
#include "platform/terminal/console_in_wait.h"
#include "platform/terminal/terminal.h"

namespace platform::console_in {
namespace {

// A Ctrl-Z that a raw read takes from the terminal, where the terminal's
// own suspend key is off: it stops the program all the same.
bool suspends(const Input& input, const Key& key) {
  return input.suspend_key && input.real_tty && !key.special && key.taken == 0 &&
         key.typed == "\x1a";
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
  int result = key_codes::END_OF_INPUT;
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

uint8_t last_scan_code() { return in().last_scan_code; }

void set_draw_handler(void (*handler)(bool in_full)) { in().draw_handler = handler; }

void set_resume_handler(std::function<void()> handler) { in().resume_handler = std::move(handler); }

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
