// The setup program's command line. The questions take nothing from it:
// arguments that are no option are ignored as they always were. The options
// (before a "--", which ends them) are --help and --version, which win over
// everything else, and the settings options (settings_commands.h); any other
// argument beginning with "-" but "-" itself is refused.
#ifndef SETUP_COMMAND_LINE_H_
#define SETUP_COMMAND_LINE_H_

#include <string>

#include "setup/settings_commands.h"

enum class SetupRequest {
  RUN_QUESTIONS,  // no option of ours: ask the questions
  SHOW_HELP,      // --help
  SHOW_VERSION,   // --version
  SETTINGS,       // a settings option
  REFUSED,        // an unknown option, one without its argument, options that do not go together
};

struct SetupCommand {
  SetupRequest request = SetupRequest::RUN_QUESTIONS;
  SettingsRequest settings;  // SETTINGS
  std::string refusal;       // REFUSED: the message (Shift-JIS)
};

// What argv (argc entries, argv[0] the program) asks for. --set takes the
// arguments after it up to the next one beginning with "-"; --show goes
// with --json, and --set, --answers and --defaults with each other; --get
// and --edit go alone.
// REQUIRES: setlocale(LC_CTYPE, "") has run (main takes the locale first).
SetupCommand parse_command_line(int argc, const char* const* argv);

// Writes the refusal of the command line and where to find the usage to
// standard error, in the locale's encoding. Returns 255. REQUIRES:
// setlocale(LC_CTYPE, "") has run.
int refuse_command_line(const std::string& message);

// Writes the usage and the keys (SHOW_HELP) or the name and revision
// (SHOW_VERSION) to standard output. Returns the exit status: 0, or 255 when
// standard output could not be written (the reason is on standard error).
// REQUIRES: request is not RUN_QUESTIONS.
int answer_request(SetupRequest request);

#endif  // SETUP_COMMAND_LINE_H_
