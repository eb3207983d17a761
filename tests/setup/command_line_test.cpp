#include "setup/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SetupCommandLine, only_help_and_version_before_a_double_dash_count) {
  struct Case {
    std::vector<const char*> args;
    SetupRequest request;
  } cases[] = {
      {{}, SetupRequest::RUN_QUESTIONS},
      {{"books", "-x", "-h", "--HELP", "--help=1"}, SetupRequest::RUN_QUESTIONS},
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
