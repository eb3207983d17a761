// The tovix.ini that a save would replace, read for the settings options:
// found as the save finds it (an existing TOVIX.INI in any case of letters).
#ifndef SETUP_SETTINGS_FILE_H_
#define SETUP_SETTINGS_FILE_H_

#include <string>

#include "setup/settings.h"

struct CurrentFile {
  enum class State { PRESENT, MISSING, UNUSABLE };
  State state = State::MISSING;
  SettingsBlock block{};  // the file's bytes when PRESENT
  std::string problem;    // UNUSABLE: "tovix.ini: <reason>"
};

// Reads the current directory's tovix.ini. UNUSABLE for a directory, a FIFO
// or another file that is no regular file, one that cannot be opened or
// read, and one that is not exactly 200 bytes.
CurrentFile read_current_file();

// The image --defaults writes: every default, temp_dir a single backslash.
SettingsBlock default_block();

#endif  // SETUP_SETTINGS_FILE_H_
