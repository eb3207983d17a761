/*
 * Feeds the console from a pipe: attach, which must come first, hands over the read end, type and
 * end_input use the write end, and TearDown undoes it all.
 */
#include "support/console_input_fixture.h"

#include <unistd.h>

#include "platform/terminal/console_in.h"

namespace test_support {

void ConsoleInputFixture::attach(bool as_terminal) {
  ASSERT_EQ(pipe(fds_), 0);
  platform::console_in::attach_for_test(fds_[0], as_terminal, true);
}

void ConsoleInputFixture::TearDown() {
  platform::console_in::attach_for_test(STDIN_FILENO, false, false);
  for (int& fd : fds_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void ConsoleInputFixture::type(const std::string& bytes) {
  ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void ConsoleInputFixture::end_input() {
  close(fds_[1]);
  // Keeps TearDown from closing the descriptor again.
  fds_[1] = -1;
}

}  // namespace test_support
