/*
 * Checks how parse_command_line() turns the arguments of setup into a request, using two tables of
 * argument lists. Each row gets a program name in front and is parsed by itself, so rows do not
 * depend on each other. The first table covers help, version and the plain question run; the
 * second covers the settings options and the refusals, and also compares the refusal text and the
 * collected assignments.
 */
#include "setup/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first of the two options decides, so --version --help shows the version, even an unknown -x
// before --help does no harm, and after -- both are plain arguments.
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
    EXPECT_EQ(parse_command_line(static_cast<int>(argv.size()), argv.data()).request, c.request);
  }
}

// --get takes the next argument even if it looks like an option, but --set followed by --defaults
// is refused for having no assignment.
TEST(SetupCommandLine, settings_options_take_their_arguments_and_go_together_only_in_groups) {
  struct Case {
    std::vector<const char*> args;
    SetupRequest request;
    std::vector<std::string> set = {};
  } cases[] = {
      {{"--show", "--json", "books"}, SetupRequest::SETTINGS},
      {{"--set", "f6=2", "use_ems=no", "--answers", "-", "--defaults"},
       SetupRequest::SETTINGS,
       {"f6=2", "use_ems=no"}},
      {{"--set", "ems_pages=-5", "--", "--bogus"}, SetupRequest::SETTINGS, {"ems_pages=-5"}},
      {{"--get", "--show"}, SetupRequest::SETTINGS},  // the name is the argument, whatever it is
      {{"--set", "--defaults"}, SetupRequest::REFUSED},
      {{"--set"}, SetupRequest::REFUSED},
      {{"--answers"}, SetupRequest::REFUSED},
      {{"--answers", "--"}, SetupRequest::REFUSED},
      {{"--json"}, SetupRequest::REFUSED},
      {{"--show", "--get", "f6"}, SetupRequest::REFUSED},
      {{"--edit", "--set", "f6=2"}, SetupRequest::REFUSED},
      {{"--defaults", "--defaults"}, SetupRequest::REFUSED},
      {{"books", "-x"}, SetupRequest::REFUSED},
      {{"--HELP"}, SetupRequest::REFUSED},
      {{"--help=1"}, SetupRequest::REFUSED},
      {{"--edit", "--help"}, SetupRequest::SHOW_HELP},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"setup"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Unlike the first table, this one has no empty row, so argv[1] is there.
    SCOPED_TRACE(std::string(argv[1]) + (argv.size() > 2 ? std::string(" ") + argv[2] : ""));
    const SetupCommand command = parse_command_line(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(command.request, c.request);
    // A refusal text must come with REFUSED and with no other request.
    EXPECT_EQ(command.refusal.empty(), c.request != SetupRequest::REFUSED);
    if (c.request == SetupRequest::SETTINGS) {
      EXPECT_EQ(command.settings.set, c.set);
    }
  }
}

}  // namespace
