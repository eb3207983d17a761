// The tovix.ini that a save would replace, read for the settings options:
// found as the save finds it (an existing TOVIX.INI in any case of letters).
#ifndef SETUP_SETTINGS_FILE_H_
#define SETUP_SETTINGS_FILE_H_

#include <chrono>
#include <string>

#include "platform/files/directory_lock.h"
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

// Whether two reads of the file found the same: the same state, and for a
// file present the same bytes.
bool same_file(const CurrentFile& a, const CurrentFile& b);

// How long a run waits for another run that changes tovix.ini.
constexpr std::chrono::seconds SETTINGS_LOCK_WAIT{5};

// Takes the lock of the settings (flock on the directory of tovix.ini),
// held from the read of the file to its replacement so that runs at once
// take turns. A failure when another run held it for SETTINGS_LOCK_WAIT;
// success without the lock where the directory cannot be locked.
platform::Status lock_settings(platform::DirectoryLock& lock);

// The image --defaults writes: every default, temp_dir a single backslash.
SettingsBlock default_block();

#endif  // SETUP_SETTINGS_FILE_H_
