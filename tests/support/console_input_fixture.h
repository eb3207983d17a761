// A test fixture whose console input is a pipe the test types into, as a
// terminal's keys (decoded) or as a pipe's bytes. The console goes back to
// standard input after each test.
#ifndef TESTS_SUPPORT_CONSOLE_INPUT_FIXTURE_H_
#define TESTS_SUPPORT_CONSOLE_INPUT_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>

namespace test_support {

class ConsoleInputFixture : public ::testing::Test {
 protected:
  // as_terminal: the bytes are a UTF-8 terminal's keys; else a pipe's bytes.
  void attach(bool as_terminal);
  void TearDown() override;
  // Writes bytes into the input.
  void type(const std::string& bytes);
  // Closes the input: what is typed so far is all there is.
  void end_input();

  int fds_[2] = {-1, -1};
};

}  // namespace test_support

#endif  // TESTS_SUPPORT_CONSOLE_INPUT_FIXTURE_H_
