#include "totalizer/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/terminal/console_in.h"
#include "platform/terminal/console_out.h"
#include "platform/terminal/display.h"
#include "platform/text/format.h"
#include "platform/terminal/terminal.h"

namespace {

// The PC-98 special keys the key reader knows: scan code and character code
// as the keyboard BIOS reports them, and the KeyCode the browser gets.
struct SpecialKey {
  uint8_t scan_code;
  uint8_t char_code;
  KeyCode code;
};

constexpr SpecialKey KEY_TABLE[] = {
    {0x0E, 0x08, 16},  // BS
    {0x36, 0x00, 3},   // ROLL UP
    {0x37, 0x00, 2},   // ROLL DOWN
    {0x38, 0x00, 17},  // INS
    {0x39, 0x00, 18},  // DEL
    {0x3A, 0x00, 11},  // up
    {0x3B, 0x00, 8},   // left
    {0x3C, 0x00, 12},  // right
    {0x3D, 0x00, 10},  // down
    {0x3E, 0x00, 20},  // HOME/CLR
    {0x3F, 0x00, 19},  // HELP
    {0x62, 0x00, 26},  // f.1
    {0x63, 0x00, 28},  // f.2
    {0x64, 0x00, 29},  // f.3
    {0x65, 0x00, 30},  // f.4
    {0x66, 0x00, 31},  // f.5
    {0x67, 0x00, 21},  // f.6
    {0x68, 0x00, 22},  // f.7
    {0x69, 0x00, 23},  // f.8
    {0x6A, 0x00, 24},  // f.9
    {0x6B, 0x00, 25},  // f.10
    {0xAE, 0x00, 20},  // HOME/CLR with SHIFT (CLR)
};

constexpr KeyCode ESC_KEY = 27;

// The CRT BIOS cursor state; the display keeps the terminal's cursor hidden
// while it draws and shows it again at the end, whatever is set here.
int16_t cursor_mode = 1;

const SpecialKey* find_special_key(uint8_t scan_code, uint8_t char_code) {
  for (const SpecialKey& key : KEY_TABLE) {
    if (key.scan_code == scan_code && key.char_code == char_code) return &key;
  }
  return nullptr;
}

// The byte the console input delivers; at the end of the input, ESC, so that
// the browser has a way out.
KeyCode console_byte() {
  int byte = platform::console_in::read_byte();
  return byte < 0 ? ESC_KEY : static_cast<KeyCode>(byte);
}

// While keys are waited for, the screen model goes to the terminal; after a
// resize or a resume every cell of it again.
void draw_while_waiting(bool in_full) {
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
  switch (block.function) {
    case 0: {  // key data read: waits for a key and takes it out
      std::optional<platform::console_in::KeyData> key;
      while (!(key = platform::console_in::sense())) {
        if (platform::console_in::at_end()) {
          key = platform::console_in::KeyData{0x00, 0x1B};  // ESC
          break;
        }
        platform::console_in::wait();
      }
      platform::console_in::drop_key();
      block.scan_code = key->scan_code;
      block.char_code = key->char_code;
      break;
    }
    case 1: {  // key buffer sense: the key stays in the buffer
      auto key = platform::console_in::sense();
      block.present = key ? 1 : 0;
      block.scan_code = key ? key->scan_code : 0;
      block.char_code = key ? key->char_code : 0;
      break;
    }
    case 2:  // shift key state: a terminal does not tell it
      block.shift_state = 0;
      break;
    case 3:  // keyboard interface initialise: the key buffer starts empty
      while (platform::console_in::sense()) platform::console_in::drop_key();
      break;
    case 4:  // key input state sense: no key is known to be held down
      block.group_state = 0;
      break;
    default:
      break;
  }
}

void set_cursor_mode(int16_t mode) { cursor_mode = static_cast<int16_t>(mode & 3); }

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
