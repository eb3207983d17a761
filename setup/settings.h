// The setup program's record of answers and the file it becomes:
// tovix.ini, a 200-byte image of twenty little-endian 16-bit words followed
// by two 80-byte directory strings, which the catalogue editor reads. The
// program only ever writes this file.
#ifndef SETUP_SETTINGS_H_
#define SETUP_SETTINGS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/process/status.h"

// A yes/no answer as stored: signed 16-bit, yes_no::YES or yes_no::NO.
using YesNo = int16_t;
namespace yes_no {
constexpr YesNo YES = 1;
constexpr YesNo NO = 2;
}  // namespace yes_no

// How circle names are filled in automatically, as stored: signed 16-bit.
using AutoInputMode = int16_t;
constexpr AutoInputMode NORMAL = 0;
constexpr AutoInputMode EXTRA = 1;
constexpr AutoInputMode NO_USE = 2;

// A directory: Shift-JIS text ended by a zero byte, every byte after the
// terminator zero; at most 79 bytes of text.
constexpr size_t DIR_FIELD_SIZE = 80;
using DirField = char[DIR_FIELD_SIZE];

constexpr size_t FUNCTION_KEY_COUNT = 5;  // F6, F7, F8, F9, F10
constexpr int16_t FUNCTION_COUNT = 17;    // the editor's functions, 1..17

// The in-memory record, its fields in the record's own order (the file's
// differs: see the table of settings below). Every word is signed 16-bit.
struct Settings {
  int16_t leading_word;  // never asked; the editor's, always 9
  AutoInputMode circle_name_input;
  YesNo category_input;
  YesNo author_input;
  YesNo search_from_top;  // automatic-input search from the top record
  YesNo copy_event;       // copy the event from the previous record
  YesNo auto_date;
  YesNo fep_control;  // control the input method automatically
  YesNo use_temp_files;
  YesNo simple_screen;
  int16_t function_keys[FUNCTION_KEY_COUNT];  // function number minus one, 0..16
  int16_t trailing_word;                      // never asked; always 0
  YesNo save_answer;                          // the last question; never written to the file
  YesNo case_sensitive_search;
  YesNo use_ems;
  int16_t ems_pages;  // EMS pages to use, 0 = as many as there are
  DirField data_dir;
  DirField temp_dir;  // ends in a backslash once saved
};

// The record of the built-in defaults (the table's): both directories
// empty. A run starts from it.
Settings default_settings();

// The settings file's name in the current directory (an existing TOVIX.INI
// in any case of letters is the same file).
constexpr const char* SETTINGS_FILE_NAME = "tovix.ini";

// The file image, SettingsBlock: 200 bytes, every word little-endian signed
// 16-bit. Where each field stands is in the table of settings below.
namespace settings_block {
constexpr size_t WORD_SIZE = 2;
constexpr size_t SIZE = 200;
constexpr size_t NOT_IN_FILE = SIZE;  // the offset of a field the file leaves out
}  // namespace settings_block

using SettingsBlock = std::array<uint8_t, settings_block::SIZE>;

// How a field is held and asked.
enum class Encoding : uint8_t {
  FIXED,            // a word no question asks (the editor's own): always its default
  MODE,             // AutoInputMode, asked with ask_mode
  YES_NO,           // YesNo, asked with ask_yes_no
  PLAIN_NUMBER,     // a count, asked with ask_number, PLAIN_NUMBER
  FUNCTION_NUMBER,  // a function number minus one, asked with ask_number, FUNCTION_NUMBER
  DIRECTORY,        // a directory, asked with ask_text
  TEMP_DIRECTORY,   // a directory that ends in a backslash once saved
};

// The words a save writes for a word of encoding (MODE, YES_NO and the two
// numbers), lowest to highest; a FIXED word is its default, a directory no
// word.
struct WordRange {
  int lowest;
  int highest;
  constexpr bool holds(int value) const { return value >= lowest && value <= highest; }
};
constexpr WordRange saved_words(Encoding encoding) {
  switch (encoding) {
    case Encoding::MODE:
      return {NORMAL, NO_USE};
    case Encoding::YES_NO:
      return {yes_no::YES, yes_no::NO};
    case Encoding::PLAIN_NUMBER:
      return {-99, 999};  // EMS pages
    case Encoding::FUNCTION_NUMBER:
      return {0, FUNCTION_COUNT - 1};
    default:
      return {0, -1};
  }
}

// One field of the record: its name, where it is in the record and in the
// file, its encoding and default, and its question.
struct SettingEntry {
  const char* name;  // the setting's name; nullptr for FIXED and the save question
  Encoding encoding;
  int16_t& (*word)(Settings&);   // the field of a word; nullptr for a directory
  DirField& (*text)(Settings&);  // the field of a directory; nullptr for a word
  size_t offset;                 // in the file; settings_block::NOT_IN_FILE for the save question
  int16_t default_word;          // the default of a word (a directory starts empty)
  const char* question;          // the prompt text; nullptr: never asked
  int16_t& (*asked_when)(Settings&);  // asked only when this answer is yes; nullptr: always
};

// The table: the nineteen settings and the save question in the order they
// are asked, then the fixed words of the file. The trailing word stands
// twice, at both of its offsets.
std::span<const SettingEntry> setting_entries();

// The setting of that name (ASCII, exact), or nullptr.
const SettingEntry* find_setting(std::string_view name);

// The word a setting holds in a file image.
int16_t stored_word(const SettingsBlock& block, const SettingEntry& entry);

// Writes the field of entry in s over its bytes of block (nothing for the
// save question).
void put_setting(SettingsBlock& block, const SettingEntry& entry, const Settings& s);

// The record a file image holds: the defaults, then every field of the file
// read from its bytes as they are (the directories cut to 79 bytes of text
// and zero-filled after it).
Settings decode_settings(const SettingsBlock& block);

// The file image of s: the words in file order, low byte first, then all 80
// bytes of each directory, zeros after the terminator included.
SettingsBlock encode_settings(const Settings& s);

// Replaces tovix.ini in the current directory (an existing TOVIX.INI in any
// case of letters is the file replaced) with the image of s written over
// base (base's other bytes, the fixed words, kept as they are), whole or
// not at all: on any failure the old file stays as it was. Returns how it
// went and writes nothing to the streams.
platform::Status write_settings(const Settings& s, const SettingsBlock& base);

// The same for any image: replaces tovix.ini with block.
platform::Status replace_settings_file(const SettingsBlock& block);

// The rules of the directories' backslashes.
//
// True when text (length bytes of Shift-JIS) ends in a backslash character:
// its last character, not merely its last byte, is 0x5C. The second byte of
// a double-byte character (表 is 0x95 0x5C) is no backslash.
bool ends_in_backslash(const char* text, size_t length);

// Makes the directory end in a backslash: an empty one becomes "\", one whose
// last character is not a backslash gets one appended. The field stays
// terminated and zero after the terminator. A 79-byte text has no room and
// is left as it is; the temporary-directory question refuses such an answer.
void add_trailing_backslash(DirField& field);

// add_trailing_backslash on every directory of s that ends in a backslash
// once saved (Encoding::TEMP_DIRECTORY), as a save does.
void add_saved_backslashes(Settings& s);

#endif  // SETUP_SETTINGS_H_
