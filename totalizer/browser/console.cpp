#include "totalizer/browser/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/terminal/console_in.h"
#include "platform/terminal/console_out.h"
#include "platform/terminal/display.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal.h"
#include "platform/text/format.h"

namespace {

using platform::keys::Pc98Key;

// The PC-98 special keys the key reader knows and the KeyCode the browser
// gets for each; their scan and character codes are the keyboard's
// (platform::keys::PC98_KEYS).
struct SpecialKey {
  Pc98Key key;
  KeyCode code;
};

constexpr SpecialKey KEY_TABLE[] = {
    {Pc98Key::BS, 16},       {Pc98Key::ROLL_UP, 3}, {Pc98Key::ROLL_DOWN, 2},
    {Pc98Key::INS, 17},      {Pc98Key::DEL, 18},    {Pc98Key::UP, KEY_UP},
    {Pc98Key::LEFT, 8},      {Pc98Key::RIGHT, 12},  {Pc98Key::DOWN, KEY_DOWN},
    {Pc98Key::HOME_CLR, 20}, {Pc98Key::HELP, 19},   {Pc98Key::F1, 26},
    {Pc98Key::F2, 28},       {Pc98Key::F3, 29},     {Pc98Key::F4, 30},
    {Pc98Key::F5, 31},       {Pc98Key::F6, 21},     {Pc98Key::F7, 22},
    {Pc98Key::F8, 23},       {Pc98Key::F9, 24},     {Pc98Key::F10, 25},
    {Pc98Key::CLR, 20},  // HOME/CLR with SHIFT
};

const SpecialKey* find_special_key(uint8_t scan_code, uint8_t char_code) {
  for (const SpecialKey& key : KEY_TABLE) {
    const platform::keys::Pc98KeyData& data = platform::keys::key_data(key.key);
    if (data.scan_code == scan_code && data.char_code == char_code) return &key;
  }
  return nullptr;
}

// The byte the console input delivers; at the end of the input, ESC, so that
// the browser has a way out.
KeyCode console_byte() {
  int byte = platform::console_in::read_byte();
  return byte == platform::key_codes::END_OF_INPUT ? ESC_KEY : static_cast<KeyCode>(byte);
}

// While keys are waited for, the screen model goes to the terminal; after a
// resize or a resume every cell of it again.
void draw_while_waiting(bool in_full) {
  platform::display::bring_up_to_date();
  if (in_full) platform::display::invalidate();
  platform::display::present();
}

}  // namespace

KeyCode read_key() {
  if (platform::console_in::status()) return console_byte();
  KeyBiosBlock block{};
  for (;;) {
    block.function = 1;
    block.present = 0;
    key_bios(block);
    if (block.present != 0) break;
    if (platform::console_in::at_end()) return ESC_KEY;
    platform::console_in::wait();  // sleeps until the next key comes
  }
  if (const SpecialKey* key = find_special_key(block.scan_code, block.char_code)) {
    flush_keys();
    return key->code;
  }
  return console_byte();
}

void flush_keys() {
  // On the PC-98 the flush after a special key met only that key's own
  // bytes; on a terminal the keys typed after it may have come in the same
  // read, and they are key presses of their own that stay queued.
  if (platform::console_in::sense()) platform::console_in::drop_key();
}

void key_bios(KeyBiosBlock& block) {
  if (block.function != 1) return;
  auto key = platform::console_in::sense();
  block.present = key ? 1 : 0;
  block.scan_code = key ? key->scan_code : 0;
  block.char_code = key ? key->char_code : 0;
}

// Bit 0 shows the cursor at the model's cursor after each frame; a terminal
// has no say in bit 1 (steady).
void set_cursor_mode(int16_t mode) { platform::display::set_cursor_visible((mode & 1) != 0); }

void prepare_screen() {
  // The browser reads keys from here to the end; Ctrl-C, Ctrl-\ and Ctrl-Z
  // keep their meaning on the terminal (from a pipe they stay bytes).
  platform::terminal::set_signal_keys(true);
  platform::terminal::enter_raw();
  platform::console_in::set_draw_handler(draw_while_waiting);
  platform::display::begin();
  set_window(1, 1, 80, 25);
  clear_screen();
  set_text_mode(0);
  set_cursor_mode(0);
  platform::console_out::write_stdout("\x1b[>1h");
}

void release_screen() {
  platform::display::bring_up_to_date();  // the last frame shows what is on show
  platform::console_out::write_stdout("\x1b[>1l");
  platform::display::end();
  platform::console_in::set_draw_handler(nullptr);
  platform::terminal::leave_raw();
}

void set_window(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  platform::display::screen().set_window(left, top, right, bottom);
}

void clear_screen() { platform::display::screen().clear_window(); }

void set_text_mode(int16_t mode) {
  // Mode 0 is "\x1b[>3l" and "\x1b[2J" on the PC-98 console: 25 lines, cleared.
  if (mode == 0) platform::display::screen().reset();
}

int console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = platform::vformat(format, args);
  va_end(args);
  platform::display::screen().write(text);
  return static_cast<int>(text.size());
}
