#include "setup/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SetupCommandLine, help_and_version_before_a_double_dash_win) {
  struct Case {
    std::vector<const char*> args;
    SetupRequest request;
  } cases[] = {
      {{}, SetupRequest::RUN_QUESTIONS},
      {{"books", "-", "more books"}, SetupRequest::RUN_QUESTIONS},
      {{"-x", "--help"}, SetupRequest::SHOW_HELP},
      {{"--help"}, SetupRequest::SHOW_HELP},
      {{"anything", "--version"}, SetupRequest::SHOW_VERSION},
      {{"--version", "--help"}, SetupRequest::SHOW_VERSION},
      {{"--", "--help"}, SetupRequest::RUN_QUESTIONS},
      {{"-", "--help", "--"}, SetupRequest::SHOW_HELP},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"setup"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(argv.size() > 1 ? argv[1] : "(none)");
    EXPECT_EQ(read_command_line(static_cast<int>(argv.size()), argv.data()), c.request);
  }
}

}  // namespace
