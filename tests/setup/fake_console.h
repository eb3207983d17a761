// A console for the prompt tests: keys and lines come from strings, output
// and the line editor's echo go into one transcript, as they share the
// screen. Its console() is what a PromptContext is made with.
#ifndef TESTS_SETUP_FAKE_CONSOLE_H_
#define TESTS_SETUP_FAKE_CONSOLE_H_

#include <deque>
#include <string>

#include "setup/prompts.h"

class FakeConsole {
 public:
  // These raw keys (-1 once they are used up) and these whole lines (the
  // end of input after them); lines are UTF-8 when utf8.
  explicit FakeConsole(std::string keys, std::deque<std::string> lines = {}, bool utf8 = false)
      : keys_(std::move(keys)), lines_(std::move(lines)), utf8_(utf8) {}
  FakeConsole(const FakeConsole&) = delete;
  FakeConsole& operator=(const FakeConsole&) = delete;

  // The prompts' console over this fake, which must outlive what it is given to.
  PromptConsole console();

  // Everything written and echoed so far.
  const std::string& transcript() const { return written_; }
  // Keys not yet read.
  std::string keys_left() const { return keys_.substr(next_key_); }

 private:
  std::string keys_;
  size_t next_key_ = 0;
  std::deque<std::string> lines_;
  bool utf8_ = false;
  std::string written_;
};

#endif  // TESTS_SETUP_FAKE_CONSOLE_H_
