// Placeholder until the real module lands.
#include "platform/console_out.h"

#include <cstdarg>
#include <cstdio>

namespace platform::console_out {
// Passes bytes unchanged to the C stdio streams; write_stdout, printf_stdout and echo share
// stdout's buffer, so their output keeps call order.
bool write_stdout(std::string_view bytes) {
  // An empty view compares 0 with 0 and so counts as success.
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}
int printf_stdout(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Yields the number of bytes produced, or a negative value on an output error.
  int n = std::vprintf(format, args);
  va_end(args);
  return n;
}
void flush_stdout() { std::fflush(stdout); }
void write_stderr(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stderr); }
void echo(std::string_view bytes) { write_stdout(bytes); }
}  // namespace platform::console_out
