#include "setup/settings.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/process/keyboard_break.h"
#include "platform/terminal/console_out.h"
#include "platform/files/dos_file.h"
#include "platform/files/file_replace.h"
#include "platform/files/little_endian.h"
#include "setup/texts.h"

Settings settings;

namespace {

constexpr const char* SETTINGS_FILE_NAME = "tovix.ini";

void put_le16(SettingsBlock& block, size_t offset, int16_t value) {
  platform::put_u16_le(block.data() + offset, static_cast<uint16_t>(value));
}

void put_dir(SettingsBlock& block, size_t offset, const DirField& field) {
  std::memcpy(block.data() + offset, field, DIR_FIELD_SIZE);
}

}  // namespace

void reset_settings() {
  settings = Settings{};
  settings.leading_word = 9;
  settings.circle_name_input = EXTRA;
  settings.category_input = YES;
  settings.author_input = YES;
  settings.search_from_top = NO;
  settings.copy_event = YES;
  settings.auto_date = YES;
  settings.fep_control = NO;
  settings.use_temp_files = YES;
  settings.simple_screen = NO;
  // Functions 1, 6, 10, 14 and 17: save, load, sort with priorities, search
  // all, quit.
  const int16_t keys[FUNCTION_KEY_COUNT] = {0, 5, 9, 13, 16};
  std::memcpy(settings.function_keys, keys, sizeof keys);
  settings.trailing_word = 0;
  settings.save_answer = NO;
  settings.case_sensitive_search = NO;
  settings.use_ems = YES;
  settings.ems_pages = 0;
}

SettingsBlock encode_settings(const Settings& s) {
  namespace at = settings_block;
  SettingsBlock block{};
  put_le16(block, at::LEADING_WORD, s.leading_word);
  put_le16(block, at::CIRCLE_NAME_INPUT, s.circle_name_input);
  put_le16(block, at::CATEGORY_INPUT, s.category_input);
  put_le16(block, at::AUTHOR_INPUT, s.author_input);
  put_le16(block, at::SEARCH_FROM_TOP, s.search_from_top);
  put_le16(block, at::COPY_EVENT, s.copy_event);
  put_le16(block, at::AUTO_DATE, s.auto_date);
  put_le16(block, at::FEP_CONTROL, s.fep_control);
  put_le16(block, at::USE_TEMP_FILES, s.use_temp_files);
  put_le16(block, at::SIMPLE_SCREEN, s.simple_screen);
  for (size_t key = 0; key < FUNCTION_KEY_COUNT; ++key) {
    put_le16(block, at::FUNCTION_KEYS + key * at::WORD_SIZE, s.function_keys[key]);
  }
  put_le16(block, at::CASE_SENSITIVE_SEARCH, s.case_sensitive_search);
  put_le16(block, at::USE_EMS, s.use_ems);
  put_le16(block, at::EMS_PAGES, s.ems_pages);
  put_le16(block, at::TRAILING_WORD, s.trailing_word);
  put_le16(block, at::TRAILING_WORD_AGAIN, s.trailing_word);
  put_dir(block, at::DATA_DIR, s.data_dir);
  put_dir(block, at::TEMP_DIR, s.temp_dir);
  return block;
}

void write_settings() {
  const SettingsBlock block = encode_settings(settings);
  // DOS names ignore case: an existing TOVIX.INI is the file to replace.
  const std::string name = platform::resolve_dos_name(SETTINGS_FILE_NAME);
  const platform::Status result = platform::replace_file(
      name, std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
  if (result.ok()) return;
  // A break during the write gave the replacement up; the break ends the run.
  platform::keyboard_break::end_run_if_pending();
  platform::console_out::flush_stdout();
  platform::console_out::write_stderr(texts::CANNOT_OPEN_MESSAGE);
  platform::console_out::write_stderr(platform::console_out::outside_text_for_stderr(result.message()) + "\n");
  std::exit(255);
}
