// Reads keys the way the programs do and reports each on standard error, for
// the terminal tests and the key benchmark:
//   key_echo           the totalizer's key reader between prepare_screen and
//                      release_screen; ends on ESC or q
//   key_echo --bytes   raw console bytes as setup reads them; ends on q or at the end
//   key_echo --line    whole lines; a keyboard break prints "break" and exits 255
//   key_echo --fail    like the first, but the first key ends it with status 255
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/process/keyboard_break.h"
#include "platform/process/write_all.h"
#include "platform/terminal/console_in.h"
#include "platform/terminal/terminal.h"
#include "totalizer/browser/console.h"

namespace {

void report(const std::string& text) { platform::write_all(2, text + "\n"); }

void on_break(int) {
  platform::terminal::restore();
  report("break");
  std::exit(255);
}

int browse(bool fail_at_first) {
  prepare_screen();
  report("ready");
  for (;;) {
    KeyCode key = read_key();
    report("key " + std::to_string(key));
    if (fail_at_first) std::exit(255);
    if (key == 27 || key == 'q') break;
  }
  release_screen();
  return 0;
}

int bytes() {
  platform::terminal::set_keys_held(true);
  report("ready");
  for (;;) {
    int byte = platform::console_in::read_byte();
    report("byte " + std::to_string(byte));
    if (byte < 0 || byte == 'q') return 0;
  }
}

int lines() {
  platform::keyboard_break::set_handler(on_break);
  report("ready");
  std::string line;
  while (platform::console_in::read_line(line)) {
    report("line [" + line + "]");
    if (line == "q") return 0;
  }
  report("end");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");
  platform::terminal::init();
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "--bytes") == 0) return bytes();
  if (std::strcmp(mode, "--line") == 0) return lines();
  return browse(std::strcmp(mode, "--fail") == 0);
}
