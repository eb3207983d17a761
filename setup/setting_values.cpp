/*
 * Converts single settings between the bytes of a settings block and text that people or scripts
 * exchange, using the table entry to choose the rule. In one direction, value_text and value_json
 * read a word or directory out of a block; in the other, field_bytes parses a value into the exact
 * bytes to lay at the entry's offset, without touching a block itself. holds_odd_value tells
 * whether a block's field is one that field_bytes could not have produced. Ranges come from
 * saved_words, so reading and parsing agree on what is valid.
 */
#include "setup/setting_values.h"

#include <cstdio>
#include <cstring>

#include "platform/files/little_endian.h"
#include "platform/text/number_text.h"
#include "platform/text/sjis.h"
#include "setup/locale_text.h"
#include "setup/texts.h"

namespace {

// Indexed by the stored mode, so a value must pass in_values before it is used here. The words
// stay in lower case because lower_case_equal folds only its first argument.
constexpr const char* MODE_WORDS[] = {"normal", "extra", "no-use"};  // NORMAL, EXTRA, NO_USE

// The words and ranges a save writes.
bool in_values(const SettingEntry& entry, int value) {
  switch (entry.encoding) {
    case Encoding::FIXED:
      // saved_words gives an empty range for FIXED, so the default is compared directly.
      return value == entry.default_word;
    case Encoding::DIRECTORY:
    case Encoding::TEMP_DIRECTORY:
      return true;
    default:
      return saved_words(entry.encoding).holds(value);
  }
}

// Looks at 79 bytes at most, so a field with no zero byte still ends inside its own 80. The view
// points into block and must not outlive it.
std::string_view stored_text(const SettingsBlock& block, const SettingEntry& entry) {
  const char* field = reinterpret_cast<const char*>(block.data()) + entry.offset;
  return {field, strnlen(field, DIR_FIELD_SIZE - 1)};
}

// Folds ASCII letters of a only; b has to be in lower case already, or equal words would differ.
bool lower_case_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// A C0 control byte or DEL (no byte of a Shift-JIS character).
bool has_control_byte(std::string_view text) {
  for (char c : text) {
    // The cast matters where char is signed: Shift-JIS bytes from 0x80 up would be negative there
    // and count as below 0x20.
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// Negative numbers go out as two's complement: -1 becomes the bytes FF FF.
std::string word_bytes(int value) {
  std::string bytes;
  platform::append_u16_le(bytes, static_cast<uint16_t>(value));
  return bytes;
}

std::string json_string(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string value_text(const SettingsBlock& block, const SettingEntry& entry) {
  if (entry.word == nullptr) return std::string(stored_text(block, entry));
  const int value = stored_word(block, entry);
  // A function key shows one to one, stored s as s + 1, what no save writes too.
  if (entry.encoding == Encoding::FUNCTION_NUMBER) return std::to_string(value + 1);
  // A word out of range is shown as its bare number, which also keeps MODE_WORDS from being read
  // past its end: a stored mode of 7 gives "7".
  if (!in_values(entry, value)) return std::to_string(value);
  switch (entry.encoding) {
    case Encoding::MODE:
      return MODE_WORDS[value];
    case Encoding::YES_NO:
      return value == yes_no::YES ? "yes" : "no";
    case Encoding::FUNCTION_NUMBER:
      return std::to_string(value + 1);
    default:
      return std::to_string(value);
  }
}

std::string value_json(const SettingsBlock& block, const SettingEntry& entry) {
  if (entry.word == nullptr)
    return json_string(platform::sjis::plain_utf8(stored_text(block, entry)));
  const int value = stored_word(block, entry);
  if (entry.encoding == Encoding::FUNCTION_NUMBER) return value_text(block, entry);
  // An out-of-range mode or yes/no becomes an unquoted number, so a reader can tell it from the
  // usual word or boolean.
  if (!in_values(entry, value)) return std::to_string(value);
  switch (entry.encoding) {
    case Encoding::MODE:
      return json_string(MODE_WORDS[value]);
    case Encoding::YES_NO:
      return value == yes_no::YES ? "true" : "false";
    default:
      return value_text(block, entry);
  }
}

bool holds_odd_value(const SettingsBlock& block, const SettingEntry& entry) {
  if (entry.word != nullptr) return !in_values(entry, stored_word(block, entry));
  const std::string_view text = stored_text(block, entry);
  const uint8_t* field = block.data() + entry.offset;
  // Starts at the terminator. When none was found in the first 79 bytes, this tests just the 80th,
  // which must be zero.
  for (size_t at = text.size(); at < DIR_FIELD_SIZE; ++at) {
    if (field[at] != 0) return true;
  }
  // Text that a value cannot give back: a byte or pair that is no character,
  // a control byte.
  if (has_control_byte(text)) return true;
  // The round trip through UTF-8 has to give back identical bytes; a replaced character does not.
  if (platform::sjis::from_utf8(platform::sjis::plain_utf8(text)) != std::string(text)) return true;
  // An empty temporary directory is odd too, since ends_in_backslash is false for empty text and a
  // save would have made it "\".
  return entry.encoding == Encoding::TEMP_DIRECTORY && !ends_in_backslash(text.data(), text.size());
}

// why is set only when nullopt is returned. The string's length is the field's size, 2 or 80
// bytes, ready to go at entry.offset.
std::optional<std::string> field_bytes(const SettingEntry& entry, std::string_view value,
                                       const char*& why) {
  switch (entry.encoding) {
    case Encoding::MODE:
      for (int mode = NORMAL; mode <= NO_USE; ++mode) {
        if (lower_case_equal(value, MODE_WORDS[mode])) return word_bytes(mode);
      }
      why = texts::MODE_VALUE_RULE;
      return std::nullopt;
    case Encoding::YES_NO:
      if (lower_case_equal(value, "yes")) return word_bytes(yes_no::YES);
      if (lower_case_equal(value, "no")) return word_bytes(yes_no::NO);
      why = texts::YES_NO_VALUE_RULE;
      return std::nullopt;
    case Encoding::FUNCTION_NUMBER: {
      const WordRange stored = saved_words(entry.encoding);
      // The range is moved up by one to match what is typed: 1..17 is accepted and 0..16 stored,
      // so "17" gives the bytes 10 00.
      const std::optional<int> n = platform::number_text::decimal_in_range(
          value, stored.lowest + 1, stored.highest + 1, false);
      if (n) return word_bytes(*n - 1);
      why = texts::FUNCTION_VALUE_RULE;
      return std::nullopt;
    }
    case Encoding::PLAIN_NUMBER: {
      const WordRange pages = saved_words(entry.encoding);
      const std::optional<int> n =
          platform::number_text::decimal_in_range(value, pages.lowest, pages.highest, true);
      if (n) return word_bytes(*n);
      why = texts::EMS_PAGES_VALUE_RULE;
      return std::nullopt;
    }
    case Encoding::DIRECTORY:
    case Encoding::TEMP_DIRECTORY: {
      // A zero byte would also fail the control byte test below; testing it first gives it its own
      // message.
      if (value.find('\0') != std::string_view::npos) {
        why = texts::ZERO_BYTE_VALUE_RULE;
        return std::nullopt;
      }
      if (has_control_byte(value)) {
        why = texts::CONTROL_BYTE_VALUE_RULE;
        return std::nullopt;
      }
      // Must come before the copy: 79 bytes is the most that leaves the zero-filled field its
      // terminator.
      if (value.size() > DIR_FIELD_SIZE - 1) {
        why = texts::DIRECTORY_VALUE_RULE;
        return std::nullopt;
      }
      DirField field = {};
      std::memcpy(field, value.data(), value.size());
      if (entry.encoding == Encoding::TEMP_DIRECTORY) {
        // With 79 bytes there is no room to append, and add_trailing_backslash would silently
        // leave the text without one. At 78 bytes the backslash still fits.
        if (value.size() == DIR_FIELD_SIZE - 1 && !ends_in_backslash(field, value.size())) {
          why = texts::TEMP_DIRECTORY_VALUE_RULE;
          return std::nullopt;
        }
        add_trailing_backslash(field);
      }
      // The explicit length keeps the zeros after the text; without it the string would stop at
      // the first one.
      return std::string(field, DIR_FIELD_SIZE);
    }
    case Encoding::FIXED:
      break;
  }
  why = texts::UNKNOWN_SETTING_MESSAGE;
  return std::nullopt;
}
