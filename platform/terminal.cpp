// Placeholder until the real module lands.
#include "platform/terminal.h"

#include <unistd.h>

namespace platform::terminal {
void init() {}
// isatty returns 0 for an error as well, so a closed descriptor counts as no terminal.
bool stdin_is_tty() { return isatty(0) == 1; }
bool stdout_is_tty() { return isatty(1) == 1; }
int tty_fd() { return -1; }
void enter_raw() {}
void leave_raw() {}
bool in_raw() { return false; }
void restore() {}
void set_restore_sequence(std::string_view) {}
void set_temp_file(const char*) {}
Size size() { return {25, 80}; }
bool take_resized() { return false; }
bool take_resumed() { return false; }
bool take_break() { return false; }
bool write_all(int fd, std::string_view bytes) {
  // One write decides the result: 3 of 5 bytes taken gives false, as -1 does. The cast keeps the
  // comparison signed.
  return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}
}  // namespace platform::terminal
