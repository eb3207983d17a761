// The settings record's defaults and its 200-byte file image.
#include "setup/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings_image.h"

namespace {

// The block is full of zero bytes, so the string is built from pointer and length; built from the
// pointer alone it would end at the first zero.
std::string image_of(const Settings& s) {
  const SettingsBlock block = encode_settings(s);
  return std::string(reinterpret_cast<const char*>(block.data()), block.size());
}

TEST(Settings, defaults_with_the_saved_backslash_give_the_default_file) {
  Settings s = default_settings();
  add_saved_backslashes(s);
  EXPECT_EQ(image_difference(image_of(s), read_image_fixture("defaults.ini.txt")), "");
}

// Each case changes one field of fresh defaults and compares the whole image, so a value that also
// spills into a neighbouring field fails too.
TEST(Settings, each_field_lands_at_its_offset_low_byte_first) {
  const std::string defaults = read_image_fixture("defaults.ini.txt");
  const struct {
    const char* label;
    void (*change)(Settings&);
    // Counted from the start of the image. Function keys take two bytes each from 20, so F10,
    // index 4, is at 20 + 2 * 4 = 28.
    size_t offset;
    // Values holding a zero byte need the explicit length 2, or the literal would be cut at the
    // zero. -5 is 0xFFFB, stored as FB FF; 999 is 0x03E7, stored as E7 03. Empty means the image
    // must equal the defaults.
    std::string bytes;
  } cases[] = {
      {"circle names NORMAL", [](Settings& s) { s.circle_name_input = NORMAL; }, 2, {"\0\0", 2}},
      {"categories no", [](Settings& s) { s.category_input = yes_no::NO; }, 4, {"\2\0", 2}},
      {"authors no", [](Settings& s) { s.author_input = yes_no::NO; }, 6, {"\2\0", 2}},
      {"search from top yes", [](Settings& s) { s.search_from_top = yes_no::YES; }, 8, {"\1\0", 2}},
      {"copy event no", [](Settings& s) { s.copy_event = yes_no::NO; }, 10, {"\2\0", 2}},
      {"auto date no", [](Settings& s) { s.auto_date = yes_no::NO; }, 12, {"\2\0", 2}},
      {"FEP control yes", [](Settings& s) { s.fep_control = yes_no::YES; }, 14, {"\1\0", 2}},
      {"no temporary files", [](Settings& s) { s.use_temp_files = yes_no::NO; }, 16, {"\2\0", 2}},
      {"simple screen yes", [](Settings& s) { s.simple_screen = yes_no::YES; }, 18, {"\1\0", 2}},
      {"F6 function 17", [](Settings& s) { s.function_keys[0] = 16; }, 20, {"\x10\0", 2}},
      {"F10 function 1", [](Settings& s) { s.function_keys[4] = 0; }, 28, {"\0\0", 2}},
      {"case-sensitive yes",
       [](Settings& s) { s.case_sensitive_search = yes_no::YES; },
       30,
       {"\1\0", 2}},
      {"no EMS", [](Settings& s) { s.use_ems = yes_no::NO; }, 32, {"\2\0", 2}},
      {"-5 pages", [](Settings& s) { s.ems_pages = -5; }, 34, "\xfb\xff"},
      {"999 pages", [](Settings& s) { s.ems_pages = 999; }, 34, "\xe7\x03"},
      {"the save answer is not in the file", [](Settings& s) { s.save_answer = yes_no::YES; }, 0,
       ""},
      {"data directory and its zeros", [](Settings& s) { std::strcpy(s.data_dir, "A:\\DATA"); }, 40,
       "A:\\DATA"},
      {"a full temporary directory",
       [](Settings& s) { std::memset(s.temp_dir, 'T', DIR_FIELD_SIZE - 1); }, 120,
       std::string(79, 'T')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Settings s = default_settings();
    // The expected file has this backslash. It must be set before the change, which in the last
    // case overwrites it with 79 T's.
    std::strcpy(s.temp_dir, "\\");
    c.change(s);
    EXPECT_EQ(image_difference(image_of(s), patched(defaults, c.offset, c.bytes)), "");
  }
}

}  // namespace
