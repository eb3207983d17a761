/*
 * Holds the table that ties each field of the in-memory record to its file offset, encoding,
 * default and question, and the functions that walk that table. Decoding starts from the defaults
 * and overlays a block's bytes; encoding and saving go the other way through put_setting. The
 * table runs in asking order while the offsets give the file order, so neither depends on the
 * layout of the Settings struct. The backslash rules at the end work on a record's directory text
 * and are a separate step: encoding and writing do not apply them.
 */
#include "setup/settings.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/files/dos_names.h"
#include "platform/files/file_replace.h"
#include "platform/files/little_endian.h"
#include "platform/text/sjis.h"
#include "setup/texts.h"

namespace {

// The fields of the record, for the table.
template <auto field>
int16_t& word_of(Settings& s) {
  // Each member pointer makes its own plain function, whose address the table can hold as a
  // constant.
  return s.*field;
}
template <size_t key>
int16_t& function_key(Settings& s) {
  return s.function_keys[key];
}
template <auto field>
DirField& text_of(Settings& s) {
  return s.*field;
}

// Leaves the text accessor null, which is how the rest of the program tells a word from a
// directory. asked_when names the yes/no field that the question depends on, as use_ems does for
// ems_pages.
constexpr SettingEntry word(const char* name, Encoding encoding, int16_t& (*field)(Settings&),
                            size_t offset, int16_t default_word, const char* question,
                            int16_t& (*asked_when)(Settings&) = nullptr) {
  return {name, encoding, field, nullptr, offset, default_word, question, asked_when};
}

// Leaves the word accessor null and the default word 0, which is never applied since
// default_settings skips entries without a word.
constexpr SettingEntry directory(const char* name, Encoding encoding, DirField& (*field)(Settings&),
                                 size_t offset, const char* question,
                                 int16_t& (*asked_when)(Settings&) = nullptr) {
  return {name, encoding, nullptr, field, offset, 0, question, asked_when};
}

using E = Encoding;
using S = Settings;

// Functions 1, 6, 10, 14 and 17 on F6 to F10 (stored minus one): save, load,
// sort with priorities, search all, quit.
constexpr SettingEntry ENTRIES[] = {
    word("circle_name_input", E::MODE, word_of<&S::circle_name_input>, 2, EXTRA,
         texts::CIRCLE_NAME_QUESTION),
    word("category_input", E::YES_NO, word_of<&S::category_input>, 4, yes_no::YES,
         texts::CATEGORY_QUESTION),
    word("author_input", E::YES_NO, word_of<&S::author_input>, 6, yes_no::YES,
         texts::AUTHOR_QUESTION),
    word("search_from_top", E::YES_NO, word_of<&S::search_from_top>, 8, yes_no::NO,
         texts::SEARCH_FROM_TOP_QUESTION),
    word("copy_event", E::YES_NO, word_of<&S::copy_event>, 10, yes_no::YES,
         texts::COPY_EVENT_QUESTION),
    word("auto_date", E::YES_NO, word_of<&S::auto_date>, 12, yes_no::YES,
         texts::AUTO_DATE_QUESTION),
    word("fep_control", E::YES_NO, word_of<&S::fep_control>, 14, yes_no::NO, texts::FEP_QUESTION),
    word("case_sensitive_search", E::YES_NO, word_of<&S::case_sensitive_search>, 30, yes_no::NO,
         texts::CASE_SENSITIVE_QUESTION),
    word("use_ems", E::YES_NO, word_of<&S::use_ems>, 32, yes_no::YES, texts::EMS_QUESTION),
    word("ems_pages", E::PLAIN_NUMBER, word_of<&S::ems_pages>, 34, 0, texts::EMS_PAGES_QUESTION,
         word_of<&S::use_ems>),
    word("use_temp_files", E::YES_NO, word_of<&S::use_temp_files>, 16, yes_no::YES,
         texts::TEMP_FILES_QUESTION),
    directory("temp_dir", E::TEMP_DIRECTORY, text_of<&S::temp_dir>, 120, texts::TEMP_DIR_QUESTION,
              word_of<&S::use_temp_files>),
    word("simple_screen", E::YES_NO, word_of<&S::simple_screen>, 18, yes_no::NO,
         texts::SIMPLE_SCREEN_QUESTION),
    directory("data_dir", E::DIRECTORY, text_of<&S::data_dir>, 40, texts::DATA_DIR_QUESTION),
    word("f6", E::FUNCTION_NUMBER, function_key<0>, 20, 0, texts::F6_QUESTION),
    word("f7", E::FUNCTION_NUMBER, function_key<1>, 22, 5, texts::F7_QUESTION),
    word("f8", E::FUNCTION_NUMBER, function_key<2>, 24, 9, texts::F8_QUESTION),
    word("f9", E::FUNCTION_NUMBER, function_key<3>, 26, 13, texts::F9_QUESTION),
    word("f10", E::FUNCTION_NUMBER, function_key<4>, 28, 16, texts::F10_QUESTION),
    word(nullptr, E::YES_NO, word_of<&S::save_answer>, settings_block::NOT_IN_FILE, yes_no::NO,
         texts::SAVE_QUESTION),
    // The editor's own words, never asked.
    word(nullptr, E::FIXED, word_of<&S::leading_word>, 0, 9, nullptr),
    word(nullptr, E::FIXED, word_of<&S::trailing_word>, 36, 0, nullptr),
    word(nullptr, E::FIXED, word_of<&S::trailing_word>, 38, 0, nullptr),
};

// Every byte of the file belongs to exactly one entry.
constexpr bool covers_the_file_once() {
  // Counts how many entries claim each byte: 0 in the end means a gap, 2 an overlap. Twenty words
  // make 40 bytes and two directories 160, together 200.
  uint8_t owners[settings_block::SIZE] = {};
  for (const SettingEntry& e : ENTRIES) {
    if (e.offset == settings_block::NOT_IN_FILE) continue;
    const bool directory =
        e.encoding == Encoding::DIRECTORY || e.encoding == Encoding::TEMP_DIRECTORY;
    const size_t size = directory ? DIR_FIELD_SIZE : settings_block::WORD_SIZE;
    // Checked before counting, so that the loop stays inside owners.
    if (e.offset + size > settings_block::SIZE) return false;
    for (size_t at = e.offset; at < e.offset + size; ++at) ++owners[at];
  }
  for (uint8_t n : owners) {
    if (n != 1) return false;
  }
  return true;
}
// Stops the build when an offset is mistyped or a field is added without its place, instead of
// letting fields overwrite each other in the file.
static_assert(covers_the_file_once(), "the table lays out all 200 bytes of tovix.ini, each once");

}  // namespace

std::span<const SettingEntry> setting_entries() { return ENTRIES; }

// Entries without a name are skipped before the comparison, as a string_view cannot be compared
// with a null pointer. The save question and the fixed words can therefore never be found by name.
const SettingEntry* find_setting(std::string_view name) {
  for (const SettingEntry& e : ENTRIES) {
    if (e.name != nullptr && name == e.name) return &e;
  }
  return nullptr;
}

// The entry must be a word that is in the file: NOT_IN_FILE equals the block's size, so reading
// there would run past the end. The cast restores the sign, FF FF giving -1.
int16_t stored_word(const SettingsBlock& block, const SettingEntry& entry) {
  return static_cast<int16_t>(
      platform::get_u16_le(reinterpret_cast<const char*>(block.data()) + entry.offset));
}

void put_setting(SettingsBlock& block, const SettingEntry& entry, const Settings& s) {
  if (entry.offset == settings_block::NOT_IN_FILE) return;
  // The accessors take a non-const reference because decoding writes through them as well.
  Settings& record = const_cast<Settings&>(s);  // the accessors only read here
  if (entry.word != nullptr) {
    platform::put_u16_le(block.data() + entry.offset, static_cast<uint16_t>(entry.word(record)));
  } else {
    // Copies all 80 bytes, so whatever stands after the terminator in the record reaches the file;
    // the record has to keep it zero.
    std::memcpy(block.data() + entry.offset, entry.text(record), DIR_FIELD_SIZE);
  }
}

Settings default_settings() {
  // Value initialization zeroes the whole record, which is what makes both directories empty.
  Settings s{};
  for (const SettingEntry& e : ENTRIES) {
    if (e.word != nullptr) e.word(s) = e.default_word;
  }
  return s;
}

Settings decode_settings(const SettingsBlock& block) {
  // Fields that the file leaves out keep their default, so the save answer is NO after decoding.
  Settings s = default_settings();
  for (const SettingEntry& e : ENTRIES) {
    if (e.offset == settings_block::NOT_IN_FILE) continue;
    if (e.word != nullptr) {
      // The value is taken unchecked, even outside its range. trailing_word is read from offset 36
      // and then from 38, so the second one stays.
      e.word(s) = stored_word(block, e);
    } else {
      DirField& field = e.text(s);
      // The field's last byte is left at the zero it has from the defaults, so strlen below stops
      // inside the field even when the file has no terminator.
      std::memcpy(field, block.data() + e.offset, DIR_FIELD_SIZE - 1);
      const size_t length = std::strlen(field);
      // Clears what followed the terminator: bytes "A:" 00 "XY" become "A:" and zeros only.
      std::memset(field + length, 0, DIR_FIELD_SIZE - length);
    }
  }
  return s;
}

// Writes the fixed words from s too, unlike write_settings, which keeps those of its base.
SettingsBlock encode_settings(const Settings& s) {
  SettingsBlock block{};
  for (const SettingEntry& e : ENTRIES) put_setting(block, e, s);
  return block;
}

platform::Status replace_settings_file(const SettingsBlock& block) {
  // DOS names ignore case: an existing TOVIX.INI is the file to replace.
  const std::string name = platform::resolve_dos_name(SETTINGS_FILE_NAME);
  // The size is passed explicitly because the image is binary and holds zero bytes.
  return platform::replace_file(
      name, std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
}

platform::Status write_settings(const Settings& s, const SettingsBlock& base) {
  SettingsBlock block = base;
  for (const SettingEntry& e : ENTRIES) {
    // Only named settings are written over the copy of base. The fixed words have no name, so
    // unusual values that base holds there survive the save.
    if (e.name != nullptr) put_setting(block, e, s);
  }
  return replace_settings_file(block);
}

// Walks forward from the start, since a byte 0x5C seen from the end may be the second half of a
// character. For "A表", 41 95 5C, the last character starts at 1 and is two bytes long, so the
// answer is false.
bool ends_in_backslash(const char* text, size_t length) {
  size_t last = length;  // start of the last character
  for (size_t at = 0; at < length;) {
    last = at;
    // A lead byte with nothing after it counts as one byte, so the step never passes length.
    at += platform::sjis::is_lead_byte(static_cast<uint8_t>(text[at])) && at + 1 < length ? 2 : 1;
  }
  // The first test fails only for empty text, where last is still equal to length, and keeps
  // text[last] from being read then.
  return last < length && length - last == 1 && text[last] == '\\';
}

// The field must already be terminated, as strlen finds where to append.
void add_trailing_backslash(DirField& field) {
  const size_t length = std::strlen(field);
  // Needs room for the backslash and a terminator: a 78-byte text gets its backslash at index 78
  // and the zero at 79, while a 79-byte one is returned unchanged.
  if (ends_in_backslash(field, length) || length + 1 >= DIR_FIELD_SIZE) return;
  field[length] = '\\';
  field[length + 1] = '\0';
}

// Changes the record in place and has to run before encode_settings or write_settings for the file
// to get the backslash. data_dir is DIRECTORY, not TEMP_DIRECTORY, and stays as it was entered.
void add_saved_backslashes(Settings& s) {
  for (const SettingEntry& e : ENTRIES) {
    if (e.encoding == Encoding::TEMP_DIRECTORY) add_trailing_backslash(e.text(s));
  }
}
