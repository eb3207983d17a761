/*
 * Stands in for the console with state shared by the whole file, which install resets and the
 * callbacks consume or extend. Keys are a cursor over a string and lines a queue taken from the
 * front. Both output callbacks append to one transcript, so a test installs, runs a prompt and
 * then reads the results.
 */
#include "fake_console.h"

#include "setup/prompts.h"

namespace fake_console {
namespace {

std::string keys_now;
size_t next_key = 0;
int past_end = 0;
std::deque<std::string> lines_now;
bool lines_utf8 = false;
std::string written;

int read_key() {
  // The cast keeps bytes from 0x80 up positive, so 0xFF is read as 255 and not as the -1 of the
  // end.
  if (next_key < keys_now.size()) return static_cast<unsigned char>(keys_now[next_key++]);
  ++past_end;
  return -1;
}

bool read_line(std::string& line) {
  if (lines_now.empty()) return false;
  line = lines_now.front();
  lines_now.pop_front();
  return true;
}

bool line_is_utf8() { return lines_utf8; }

void write_out(std::string_view bytes) { written += bytes; }

}  // namespace

void install(const std::string& keys, std::deque<std::string> lines, bool utf8) {
  keys_now = keys;
  next_key = 0;
  past_end = 0;
  lines_now = std::move(lines);
  lines_utf8 = utf8;
  written.clear();
  set_prompt_console({read_key, read_line, line_is_utf8, write_out, write_out});
}

void uninstall() { set_prompt_console(console_prompt_console()); }

const std::string& transcript() { return written; }
std::string keys_left() { return keys_now.substr(next_key); }
int reads_after_end() { return past_end; }

}  // namespace fake_console
