/*
 * Loads the settings file as a block of fixed size plus a state, and compares two such loads. It
 * also takes the lock that a changing run holds from before its read until the file is replaced,
 * and builds the default image used when no file exists.
 */
#include "setup/settings_file.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/files/catalogue_file.h"
#include "platform/files/dos_names.h"
#include "platform/text/format.h"
#include "setup/texts.h"

CurrentFile read_current_file() {
  CurrentFile current;
  platform::CatalogueFile file;
  const platform::Status opened = file.open(SETTINGS_FILE_NAME);
  if (!opened.ok()) {
    // Only a file not found lets block_of go on with the defaults; any other failure to open ends
    // the request.
    current.state = opened.kind() == platform::Status::Kind::NOT_FOUND
                        ? CurrentFile::State::MISSING
                        : CurrentFile::State::UNUSABLE;
    current.problem = opened.message();
    return current;
  }
  // One byte more than the file should hold tells a longer one.
  char bytes[settings_block::SIZE + 1];
  const size_t got = file.read_binary(bytes, sizeof bytes);
  if (file.failed()) {
    current.state = CurrentFile::State::UNUSABLE;
    current.problem = std::string(SETTINGS_FILE_NAME) + ": " + file.reason();
    return current;
  }
  if (got != settings_block::SIZE) {
    // A longer file is told by its real size.
    size_t size = got;
    struct stat status;
    // The read stops at 201 bytes, so a file of 5000 gives 201 and only stat can report 5000; if
    // stat fails, 201 stands.
    if (got > settings_block::SIZE &&
        ::stat(platform::resolve_dos_name(SETTINGS_FILE_NAME).c_str(), &status) == 0 &&
        static_cast<size_t>(status.st_size) > got) {
      size = static_cast<size_t>(status.st_size);
    }
    current.state = CurrentFile::State::UNUSABLE;
    current.problem = std::string(SETTINGS_FILE_NAME) + ": " +
                      platform::format(texts::NOT_200_BYTES_FORMAT, size);
    return current;
  }
  current.state = CurrentFile::State::PRESENT;
  std::memcpy(current.block.data(), bytes, settings_block::SIZE);
  return current;
}

bool same_file(const CurrentFile& a, const CurrentFile& b) {
  // Blocks count only when both are PRESENT; problem texts are not compared.
  return a.state == b.state && (a.state != CurrentFile::State::PRESENT || a.block == b.block);
}

platform::Status lock_settings(platform::DirectoryLock& lock) {
  return lock.take(".", SETTINGS_LOCK_WAIT);
}

SettingsBlock default_block() {
  Settings s = default_settings();
  add_saved_backslashes(s);
  return encode_settings(s);
}
