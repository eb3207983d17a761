// The settings options of tovix-setup: the current tovix.ini shown
// (--show, --json, --get), changed setting by setting (--set, --answers),
// put back to the defaults (--defaults) or run through the questions with
// its values offered (--edit). Every value is checked before anything is
// written; on any refusal the file stays as it was and the status is 255.
#ifndef SETUP_SETTINGS_COMMANDS_H_
#define SETUP_SETTINGS_COMMANDS_H_

#include <optional>
#include <string>
#include <vector>

#include "setup/settings.h"

struct SettingsRequest {
  bool show = false;
  bool json = false;                   // with show
  std::optional<std::string> get;      // a setting's name
  std::vector<std::string> set;        // NAME=VALUE arguments
  std::optional<std::string> answers;  // a file of NAME=VALUE lines, "-" standard input
  bool defaults = false;
  bool edit = false;
};

// Carries the request out. Returns 0, or 255 after its messages on standard
// error (standard output and error in the locale's encoding). REQUIRES:
// setlocale(LC_CTYPE, "") has run.
int run_settings_request(const SettingsRequest& request);

// One NAME=VALUE, in the locale's encoding, and where it came from for the
// messages ("--set", "FILE:LINE").
struct Assignment {
  std::string where;
  std::string text;
};

// The lines of an answer file as assignments: blank lines and lines whose
// first byte is "#" are passed over, a CR before the line end is no part of
// the line.
std::vector<Assignment> answer_lines(const std::string& where, const std::string& text);

// Writes the assignments over block, all or none: false, with every refusal
// on standard error (a line that is not NAME=VALUE, an unknown name, a name
// given twice, a value outside its rules), when any is refused.
bool apply_assignments(const std::vector<Assignment>& assignments, SettingsBlock& block);

#endif  // SETUP_SETTINGS_COMMANDS_H_
