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
  std::vector<std::string> get;        // settings' names, in order; empty: no --get
  std::vector<std::string> set;        // NAME=VALUE arguments
  std::optional<std::string> answers;  // a file of NAME=VALUE lines, "-" standard input
  bool defaults = false;
  bool edit = false;
};

// Carries the request out. Returns 0, or 255 after its messages on standard
// error (standard output and error in the locale's encoding). REQUIRES:
// setlocale(LC_CTYPE, "") has run.
int run_settings_request(const SettingsRequest& request);

// The bounds of an answer file: past either, it is refused (255) without
// reading on.
constexpr size_t ANSWERS_LINE_LIMIT = 4096;         // bytes of one line, its line end aside
constexpr size_t ANSWERS_FILE_LIMIT = 1024 * 1024;  // bytes of the whole file

// One NAME=VALUE, in the locale's encoding, and where it came from for the
// messages ("--set", "FILE:LINE").
constexpr size_t QUOTED_LIMIT = 128;
struct Assignment {
  std::string where;
  std::string text;
};

// The lines of an answer file as assignments: a UTF-8 byte-order mark at
// the start is passed over, so are blank lines and lines whose first byte
// other than a space or a tab is "#"; a CR before the line end is no part
// of the line.
std::vector<Assignment> answer_lines(const std::string& where, const std::string& text);

// Writes the assignments over block, all or none: false, with every refusal
// on standard error (a line that is not NAME=VALUE, an unknown name, a name
// given twice among them, a value outside its rules), when any is refused.
// A message quotes at most QUOTED_LIMIT bytes of a line.
bool apply_assignments(const std::vector<Assignment>& assignments, SettingsBlock& block);

#endif  // SETUP_SETTINGS_COMMANDS_H_
