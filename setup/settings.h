// The setup programme's record of answers and the file it becomes:
// tovix.ini, a 200-byte image of twenty little-endian 16-bit words followed
// by two 80-byte directory strings, which the catalogue editor reads. The
// programme only ever writes this file.
#ifndef SETUP_SETTINGS_H_
#define SETUP_SETTINGS_H_

#include <array>
#include <cstddef>
#include <cstdint>

// A yes/no answer as stored: signed 16-bit.
using YesNo = int16_t;
constexpr YesNo YES = 1;
constexpr YesNo NO = 2;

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

// The in-memory record, its fields in the record's own order (the file's
// differs: see settings_block below). Every word is signed 16-bit.
struct Settings {
  int16_t leading_word;           // never asked; the editor's, always 9
  AutoInputMode circle_name_input;
  YesNo category_input;
  YesNo author_input;
  YesNo search_from_top;          // automatic-input search from the top record
  YesNo copy_event;               // copy the event from the previous record
  YesNo auto_date;
  YesNo fep_control;              // control the input method automatically
  YesNo use_temp_files;
  YesNo simple_screen;
  int16_t function_keys[FUNCTION_KEY_COUNT];  // function number minus one, 0..16
  int16_t trailing_word;          // never asked; always 0
  YesNo save_answer;              // the last question; never written to the file
  YesNo case_sensitive_search;
  YesNo use_ems;
  int16_t ems_pages;              // EMS pages to use, 0 = as many as there are
  DirField data_dir;
  DirField temp_dir;              // ends in a backslash once saved
};

// The one record of the run.
extern Settings settings;

// Puts the built-in defaults into settings (the state at the start of a run):
// 9, EXTRA, yes, yes, no, yes, yes, no, yes, no, functions 0 5 9 13 16, 0,
// no, no, yes, 0 pages, both directories empty.
void reset_settings();

// The file image, SettingsBlock. Offsets and sizes in bytes; every word is
// little-endian signed 16-bit.
namespace settings_block {
constexpr size_t WORD_SIZE = 2;
constexpr size_t WORD_COUNT = 20;
constexpr size_t LEADING_WORD = 0;
constexpr size_t CIRCLE_NAME_INPUT = 2;
constexpr size_t CATEGORY_INPUT = 4;
constexpr size_t AUTHOR_INPUT = 6;
constexpr size_t SEARCH_FROM_TOP = 8;
constexpr size_t COPY_EVENT = 10;
constexpr size_t AUTO_DATE = 12;
constexpr size_t FEP_CONTROL = 14;
constexpr size_t USE_TEMP_FILES = 16;
constexpr size_t SIMPLE_SCREEN = 18;
constexpr size_t FUNCTION_KEYS = 20;  // F6 .. F10, one word each
constexpr size_t CASE_SENSITIVE_SEARCH = FUNCTION_KEYS + FUNCTION_KEY_COUNT * WORD_SIZE;  // 30
constexpr size_t USE_EMS = 32;
constexpr size_t EMS_PAGES = 34;
constexpr size_t TRAILING_WORD = 36;
constexpr size_t TRAILING_WORD_AGAIN = 38;  // the same word a second time
constexpr size_t DATA_DIR = WORD_COUNT * WORD_SIZE;     // 40
constexpr size_t TEMP_DIR = DATA_DIR + DIR_FIELD_SIZE;  // 120
constexpr size_t SIZE = TEMP_DIR + DIR_FIELD_SIZE;      // 200
static_assert(CASE_SENSITIVE_SEARCH == 30 && USE_EMS == CASE_SENSITIVE_SEARCH + WORD_SIZE &&
              EMS_PAGES == USE_EMS + WORD_SIZE && TRAILING_WORD == EMS_PAGES + WORD_SIZE &&
              DATA_DIR == TRAILING_WORD_AGAIN + WORD_SIZE);
static_assert(SIZE == 200, "tovix.ini is exactly 200 bytes");
}  // namespace settings_block

using SettingsBlock = std::array<uint8_t, settings_block::SIZE>;

// The file image of s: the words in file order, low byte first, then all 80
// bytes of each directory, zeros after the terminator included.
SettingsBlock encode_settings(const Settings& s);

// Replaces tovix.ini in the current directory (an existing TOVIX.INI in any
// case of letters is the file replaced) with the image of settings, whole or
// not at all. Returns only on success; on any failure the old file stays as
// it was, a message goes to standard error and the programme ends with 255.
void write_settings();

#endif  // SETUP_SETTINGS_H_
