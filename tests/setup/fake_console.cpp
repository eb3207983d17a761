/*
 * Builds the prompts' console from lambdas that share the fake's read position, line queue and
 * transcript.
 */
#include "fake_console.h"

PromptConsole FakeConsole::console() {
  PromptConsole console;
  console.read_key = [this] {
    if (next_key_ >= keys_.size()) return -1;
    // Through unsigned char, so a lead byte such as 0x82 gives 130 and cannot turn negative like
    // the -1 above.
    return static_cast<int>(static_cast<unsigned char>(keys_[next_key_++]));
  };
  console.read_line = [this](std::string& line) {
    if (lines_.empty()) return false;
    line = lines_.front();
    lines_.pop_front();
    return true;
  };
  console.line_is_utf8 = [this] { return utf8_; };
  console.write_out = [this](std::string_view bytes) { written_ += bytes; };
  console.echo = [this](std::string_view bytes) { written_ += bytes; };
  return console;
}
