// Placeholder until the real module lands.
#include "totalizer/console.h"

#include <cstdarg>
#include <cstdio>

KeyCode read_key() {
  int c = std::getchar();
  return static_cast<KeyCode>(c == EOF ? 27 : c);
}
void flush_keys() {}
void key_bios(KeyBiosBlock&) {}
void set_cursor_mode(int16_t) {}
void prepare_screen() {}
void release_screen() { std::fputs("\x1b[>1l", stdout); }
void set_window(int16_t, int16_t, int16_t, int16_t) {}
void clear_screen() {}
void set_text_mode(int16_t) {}
int console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  return n;
}
