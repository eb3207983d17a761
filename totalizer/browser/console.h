// The totalizer's keyboard and text screen: the key reader with its table of
// PC-98 special keys, the keyboard BIOS gateway, and the console operations
// that draw on the 80x25 screen. What is drawn is its callers' business.
#ifndef TOTALIZER_BROWSER_CONSOLE_H_
#define TOTALIZER_BROWSER_CONSOLE_H_

#include <cstdint>

#include "platform/terminal/key_codes.h"

// A key as the browser sees it: a console byte 0..255, or the mapped code of
// a special key (2, 3, 8, 10, 11, 12, 16..26, 28..31).
using KeyCode = int16_t;

// The KeyCodes the browser acts on; the key table of read_key gives ↓ and
// ↑ theirs, the others are the console bytes of their keys. ESC is also
// what the key reader gives at the end of the input, so that the browser
// ends.
constexpr KeyCode KEY_DOWN = 10;  // ↓, the next year
constexpr KeyCode KEY_UP = 11;    // ↑, the previous year
constexpr KeyCode KEY_RETURN = platform::key_codes::RET;
constexpr KeyCode ESC_KEY = platform::key_codes::ESC;
constexpr KeyCode KEY_P = 112;  // export the table
constexpr KeyCode KEY_Q = 113;

// Parameter block of key_bios.
struct KeyBiosBlock {
  uint8_t function;   // in: 1 key buffer sense
  uint8_t present;    // out: a key is waiting
  uint8_t scan_code;  // out: PC-98 key code
  uint8_t char_code;  // out: character code
};

// Waits for one key (there is no time-out) and returns its KeyCode. Draws the
// screen's changes before it waits. At the end of a non-terminal standard
// input it returns 27 (ESC), so that the browser ends.
KeyCode read_key();

// Takes the waiting key (the one the key-buffer sense reports) out of the
// input with all its console bytes; the keys behind it stay waiting. Returns
// at once when the input is empty.
void flush_keys();

// Calls keyboard BIOS function block.function on the emulated key buffer:
// 1, the key buffer sense (the key stays waiting), is the one the key reader
// uses; any other function writes no field.
void key_bios(KeyBiosBlock& block);

// The CRT BIOS cursor mode. Bit 0: cursor shown (display::set_cursor_visible);
// bit 1: steady cursor, which a terminal has no say in. Other bits are ignored.
void set_cursor_mode(int16_t mode);

// Full-screen display around the browser.
void prepare_screen();
void release_screen();

// Console library operations on the text screen (cells 1-based, inclusive).
void set_window(int16_t left, int16_t top, int16_t right, int16_t bottom);
void clear_screen();
void set_text_mode(int16_t mode);
int console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif  // TOTALIZER_BROWSER_CONSOLE_H_
