// Arbitrary keys through the setup program's number editor and line
// conversion: the first byte picks the capacity, the rest are the keys. The
// editor must never take more than capacity - 1 bytes, never split a
// double-byte character, and the text prompt must store a terminated field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/text/sjis.h"
#include "setup/prompts.h"
#include "setup/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int capacity = 1 + data[0] % 8;
  const bool utf8_lines = (data[0] & 0x80) != 0;
  const std::string_view keys(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t next_key = 0;
  PromptConsole console;
  console.read_key = [&] {
    return next_key < keys.size() ? static_cast<int>(static_cast<uint8_t>(keys[next_key++])) : -1;
  };
  console.read_line = [&](std::string& line) {
    if (next_key >= keys.size()) return false;
    size_t end = keys.find('\n', next_key);
    if (end == std::string_view::npos) end = keys.size();
    line.assign(keys.substr(next_key, end - next_key));
    next_key = end + 1;
    return true;
  };
  console.line_is_utf8 = [&] { return utf8_lines; };
  console.write_out = [](std::string_view) {};
  console.echo = [](std::string_view) {};
  PromptContext prompts(std::move(console));

  next_key = 0;
  char buffer[16] = {};
  buffer[0] = static_cast<char>(capacity);
  char* text = prompts.edit_line(buffer);
  size_t taken = static_cast<uint8_t>(buffer[1]);
  if (taken > static_cast<size_t>(capacity > 0 ? capacity - 1 : 0)) std::abort();
  if (std::strlen(text) > taken) std::abort();
  for (size_t i = 0; i < taken; ++i) {
    if (platform::sjis::is_lead_byte(static_cast<uint8_t>(text[i]))) {
      if (i + 1 >= taken) std::abort();  // a lead byte without its second byte
      ++i;
    }
  }

  // The text prompt: at the end of the keys it must return with the field
  // terminated, however many lines it refused on the way.
  next_key = 0;
  DirField field;
  std::memset(field, 'x', sizeof field);
  field[DIR_FIELD_SIZE - 1] = '\0';
  prompts.ask_text("?", field);
  if (std::memchr(field, '\0', DIR_FIELD_SIZE) == nullptr) std::abort();
  // A stored line leaves zeros behind its text; a refused one leaves the field.
  if (field[0] != 'x' || std::strlen(field) != DIR_FIELD_SIZE - 1) {
    for (size_t i = std::strlen(field); i < DIR_FIELD_SIZE; ++i) {
      if (field[i] != '\0') std::abort();
    }
  }
  return 0;
}
