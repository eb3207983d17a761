#include "setup/settings_file.h"

#include <cstring>

#include "platform/files/catalogue_file.h"
#include "platform/text/format.h"
#include "setup/texts.h"

namespace {

constexpr const char* SETTINGS_FILE_NAME = "tovix.ini";

}  // namespace

CurrentFile read_current_file() {
  CurrentFile current;
  platform::CatalogueFile file;
  const platform::Status opened = file.open(SETTINGS_FILE_NAME);
  if (!opened.ok()) {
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
    current.state = CurrentFile::State::UNUSABLE;
    current.problem =
        std::string(SETTINGS_FILE_NAME) + ": " + platform::format(texts::NOT_200_BYTES_FORMAT, got);
    return current;
  }
  current.state = CurrentFile::State::PRESENT;
  std::memcpy(current.block.data(), bytes, settings_block::SIZE);
  return current;
}

SettingsBlock default_block() {
  Settings s = default_settings();
  add_saved_backslashes(s);
  return encode_settings(s);
}
