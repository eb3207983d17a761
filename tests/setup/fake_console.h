// A console for the prompt tests: keys and lines come from strings, output
// and the line editor's echo go into one transcript, as they share the
// screen.
#ifndef TESTS_SETUP_FAKE_CONSOLE_H_
#define TESTS_SETUP_FAKE_CONSOLE_H_

#include <deque>
#include <string>

namespace fake_console {

// Installs the fake with these raw keys (-1 once they are used up) and these
// whole lines (the end of input after them); lines are UTF-8 when utf8.
void install(const std::string& keys, std::deque<std::string> lines = {}, bool utf8 = false);
// Puts the real console back.
void uninstall();

// Everything written and echoed so far.
const std::string& transcript();
// Keys not yet read.
std::string keys_left();
// Read attempts past the end of the keys.
int reads_after_end();

}  // namespace fake_console

#endif  // TESTS_SETUP_FAKE_CONSOLE_H_
