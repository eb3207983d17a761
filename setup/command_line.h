// The setup programme's command line. The questions take nothing from it, so
// arguments are ignored as they always were, apart from the two options
// everyone tries first: --help and --version (before a "--", which ends the
// options).
#ifndef SETUP_COMMAND_LINE_H_
#define SETUP_COMMAND_LINE_H_

enum class SetupRequest {
  RUN_QUESTIONS,  // no option of ours: ask the questions
  SHOW_HELP,      // --help
  SHOW_VERSION,   // --version
};

// What argv (argc entries, argv[0] the programme) asks for: the first of
// --help and --version before any "--" decides; every other argument is
// ignored.
SetupRequest read_command_line(int argc, const char* const* argv);

// Writes the usage and the keys (SHOW_HELP) or the name and revision
// (SHOW_VERSION) to standard output. Returns the exit status: 0, or 255 when
// standard output could not be written (the reason is on standard error).
// REQUIRES: request is not RUN_QUESTIONS.
int answer_request(SetupRequest request);

#endif  // SETUP_COMMAND_LINE_H_
