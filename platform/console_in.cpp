// Placeholder until the real module lands.
#include "platform/console_in.h"

#include <cstdio>

namespace platform::console_in {
bool status() { return false; }
int read_byte() { return std::getchar(); }
std::optional<KeyData> sense() { return std::nullopt; }
void drop_key() {}
void wait() {}
bool at_end() { return false; }
bool read_line(std::string& line) {
  line.clear();
  int c;
  while ((c = std::getchar()) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  return c != EOF || !line.empty();
}
void set_break_handler(void (*)(int)) {}
}  // namespace platform::console_in
