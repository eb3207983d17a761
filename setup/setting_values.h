// The settings as values by name, strictly: what --show prints and --set,
// --answers take: only the words a save writes (saved_words). yes/no and
// normal/extra/no-use (any case in, lower case out), a function number
// (stored minus one), the EMS pages, a directory as its text (Shift-JIS here; the caller converts
// it from and to the locale's encoding).
#ifndef SETUP_SETTING_VALUES_H_
#define SETUP_SETTING_VALUES_H_

#include <optional>
#include <string>
#include <string_view>

#include "setup/settings.h"

// The value of entry that block holds, as --show writes it: a directory its
// stored text (Shift-JIS, up to its zero byte), a function key its stored
// number plus one (whatever it is), another word that no save writes its
// number.
std::string value_text(const SettingsBlock& block, const SettingEntry& entry);

// The same as a JSON value: true/false, the mode's word, numbers, and a
// directory as a string of its UTF-8 (a byte that is no character U+FFFD).
std::string value_json(const SettingsBlock& block, const SettingEntry& entry);

// True when block holds for entry what no save writes: a word outside its
// values (a fixed word other than 9 and 0), a directory without its zero
// byte or with other bytes after it, or with text that no value gives back
// (a byte that is no Shift-JIS character, a control byte), a temporary
// directory that does not end in a backslash.
bool holds_odd_value(const SettingsBlock& block, const SettingEntry& entry);

// The bytes of entry's field for a value (a directory's text in Shift-JIS):
// two for a word, all 80 for a directory (a temporary directory with the
// backslash a save gives it). nullopt, with the reason (a text of the
// program) in why, when the value breaks the rules above: a directory with
// a control byte (a CR, an LF, ...) is refused.
std::optional<std::string> field_bytes(const SettingEntry& entry, std::string_view value,
                                       const char*& why);

#endif  // SETUP_SETTING_VALUES_H_
