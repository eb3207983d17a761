#include "setup/settings_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "platform/files/directory_lock.h"
#include "platform/process/exit_cleanup.h"
#include "platform/process/write_all.h"
#include "platform/terminal/console_out.h"
#include "platform/text/format.h"
#include "setup/driver.h"
#include "setup/locale_text.h"
#include "setup/setting_values.h"
#include "setup/settings_file.h"
#include "setup/texts.h"

namespace {

// A message of the program's (Shift-JIS) on standard error.
void tell(std::string_view sjis) {
  platform::write_all(STDERR_FILENO, locale_text::to_locale(sjis));
}

// At most QUOTED_LIMIT bytes of text, "..." after a cut.
std::string quoted(std::string_view text) {
  if (text.size() <= QUOTED_LIMIT) return std::string(text);
  return std::string(text.substr(0, QUOTED_LIMIT)) + "...";
}

// "tovix-setup: <where>: <what>: <why>\n", where and what as the user gave
// them (in the locale's encoding; masked on a terminal), what quoted in part.
void refuse(const std::string& where, std::string_view what, const char* why) {
  std::string line = locale_text::to_locale("tovix-setup: ");
  line += platform::console_out::outside_text_for_stderr(where);
  line += locale_text::to_locale(": ");
  line += platform::console_out::outside_text_for_stderr(quoted(what));
  line += locale_text::to_locale(std::string(": ") + why + "\n");
  platform::write_all(STDERR_FILENO, line);
}

// "tovix-setup: <where>: <why>\n", where as the user gave it.
void refuse_file(const std::string& where, const char* why) {
  std::string line = locale_text::to_locale("tovix-setup: ");
  line += platform::console_out::outside_text_for_stderr(where);
  line += locale_text::to_locale(std::string(": ") + why + "\n");
  platform::write_all(STDERR_FILENO, line);
}

bool print(const std::string& text) {
  if (platform::write_all(STDOUT_FILENO, text)) return true;
  tell(std::string("tovix-setup: standard output: ") + std::strerror(errno) + "\n");
  return false;
}

// A value in the locale's encoding for standard output: on a terminal its
// control bytes (a directory's) and bytes that are no character shown as
// "?", so that none acts on the terminal; elsewhere the bytes as they are,
// to be read back.
std::string shown_value(const SettingsBlock& block, const SettingEntry& entry) {
  return platform::console_out::outside_text_for_stdout(
      locale_text::to_locale(value_text(block, entry)));
}

// The question of a setting as its comment: without its line breaks and arrow.
std::string comment_of(const SettingEntry& entry) {
  // The entry must have a question, because a string_view cannot be made from a null pointer.
  // Named entries all have one. "\n\n -> Text" becomes "Text".
  std::string_view question = entry.question;
  while (!question.empty() && question.front() == '\n') question.remove_prefix(1);
  if (question.substr(0, 4) == " -> ") question.remove_prefix(4);
  return std::string(question);
}

// The warnings for what the file holds that no save writes: of every
// setting and fixed word, or only of the settings named.
void warn_odd_values(const SettingsBlock& block, const char* format,
                     const std::vector<const SettingEntry*>& only = {}) {
  for (const SettingEntry& e : setting_entries()) {
    if (e.offset == settings_block::NOT_IN_FILE || !holds_odd_value(block, e)) continue;
    if (!only.empty() && std::find(only.begin(), only.end(), &e) == only.end()) continue;
    if (e.name == nullptr) {
      tell(platform::format(texts::ODD_WORD_FORMAT, e.offset, stored_word(block, e),
                            e.default_word));
    } else {
      // The value goes in in the locale's encoding, masked there.
      const std::string value = platform::console_out::outside_text_for_stderr(
          locale_text::to_locale(value_text(block, e)));
      platform::write_all(STDERR_FILENO, platform::format(locale_text::to_locale(format).c_str(),
                                                          e.name, value.c_str()));
    }
  }
}

// The file to show or to change; nullopt after its message when it cannot
// be used. Without a file, the defaults.
std::optional<SettingsBlock> block_of(const CurrentFile& current, bool tell_missing) {
  switch (current.state) {
    case CurrentFile::State::PRESENT:
      return current.block;
    case CurrentFile::State::MISSING:
      if (tell_missing) tell(texts::NO_FILE_MESSAGE);
      return default_block();
    case CurrentFile::State::UNUSABLE:
      break;
  }
  tell("tovix-setup: " + current.problem + "\n");
  return std::nullopt;
}

// The settings --get names, in order; empty after a refusal of each unknown one.
std::vector<const SettingEntry*> named_settings(const std::vector<std::string>& names) {
  std::vector<const SettingEntry*> entries;
  bool all_known = true;
  for (const std::string& name : names) {
    const SettingEntry* entry = find_setting(name);
    if (entry == nullptr) {
      refuse("--get", name, texts::UNKNOWN_SETTING_MESSAGE);
      all_known = false;
    }
    entries.push_back(entry);
  }
  if (!all_known) entries.clear();
  return entries;
}

int show(const SettingsRequest& request) {
  std::vector<const SettingEntry*> named;
  if (!request.get.empty()) {
    named = named_settings(request.get);
    if (named.empty()) return 255;
  }
  const std::optional<SettingsBlock> block = block_of(read_current_file(), true);
  if (!block) return 255;
  warn_odd_values(*block, texts::ODD_VALUE_FORMAT, named);
  std::string out;
  if (!named.empty()) {
    for (const SettingEntry* entry : named) {
      out += shown_value(*block, *entry) + "\n";
    }
  } else if (request.json) {
    const char* separator = "{\n";
    for (const SettingEntry& e : setting_entries()) {
      if (e.name == nullptr) continue;
      out += separator + std::string("  \"") + e.name + "\": " + value_json(*block, e);
      separator = ",\n";
    }
    out += "\n}\n";
  } else {
    for (const SettingEntry& e : setting_entries()) {
      if (e.name == nullptr) continue;
      out += locale_text::to_locale("# " + comment_of(e) + "\n" + e.name + "=") +
             shown_value(*block, e) + "\n";
    }
  }
  return print(out) ? 0 : 255;
}

// The whole of an answer file, or nullopt after its message: one that cannot
// be read, or one past the bounds, where reading stops.
std::optional<std::string> read_answers(const std::string& name, const std::string& where) {
  const bool standard_input = name == "-";
  const int fd = standard_input ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    refuse("--answers", name, std::strerror(errno));
    return std::nullopt;
  }
  std::string text;
  size_t line_start = 0;  // where the line being read began
  size_t line_number = 1;
  const char* past_bounds = nullptr;
  char piece[4096];
  for (;;) {
    const ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      if (!standard_input) ::close(fd);
      refuse("--answers", name, std::strerror(error));
      return std::nullopt;
    }
    if (got == 0) break;
    if (text.size() + static_cast<size_t>(got) > ANSWERS_FILE_LIMIT) {
      past_bounds = texts::LARGE_ANSWER_FILE_MESSAGE;
      break;
    }
    const size_t from = text.size();
    text.append(piece, static_cast<size_t>(got));
    for (size_t at = from; at < text.size(); ++at) {
      if (text[at] != '\n') continue;
      line_start = at + 1;
      ++line_number;
    }
    // A line end of CR LF is no part of the line.
    if (text.size() - line_start > ANSWERS_LINE_LIMIT + 1) {
      past_bounds = texts::LONG_ANSWER_LINE_MESSAGE;
      break;
    }
  }
  if (!standard_input) ::close(fd);
  if (past_bounds == texts::LONG_ANSWER_LINE_MESSAGE) {
    refuse(where + ":" + std::to_string(line_number), text.substr(line_start), past_bounds);
    return std::nullopt;
  }
  if (past_bounds != nullptr) {
    refuse_file(where, past_bounds);
    return std::nullopt;
  }
  // The last line, or one ended by CR LF, within its bound.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t length = end - start;
    if (length > 0 && text[end - 1] == '\r') --length;
    if (length > ANSWERS_LINE_LIMIT) {
      const size_t number = static_cast<size_t>(std::count(
                                text.begin(), text.begin() + static_cast<long>(start), '\n')) +
                            1;
      refuse(where + ":" + std::to_string(number), text.substr(start, length),
             texts::LONG_ANSWER_LINE_MESSAGE);
      return std::nullopt;
    }
    start = end + 1;
  }
  return text;
}

int change(const SettingsRequest& request) {
  // A signal that ends the run takes the temporary file of the save with it.
  platform::exit_cleanup::remove_on_ending_signals();
  // The answers are read first, so that no slow input holds the lock.
  std::vector<Assignment> from_file;
  if (request.answers) {
    const std::string where = *request.answers == "-" ? "(standard input)" : *request.answers;
    const std::optional<std::string> text = read_answers(*request.answers, where);
    if (!text) {
      tell(texts::NOTHING_WRITTEN_MESSAGE);
      return 255;
    }
    from_file = answer_lines(where, *text);
  }
  std::vector<Assignment> from_set;
  for (const std::string& argument : request.set) from_set.push_back({"--set", argument});
  // From the read to the replacement, no other run changes the file.
  platform::DirectoryLock lock;
  if (!lock_settings(lock).ok()) {
    tell(texts::LOCKED_MESSAGE);
    tell(texts::NOTHING_WRITTEN_MESSAGE);
    return 255;
  }
  std::optional<SettingsBlock> block =
      request.defaults ? default_block() : block_of(read_current_file(), false);
  if (!block) return 255;
  // --set wins over the file for a name both give; a name twice within one
  // of them is refused.
  SettingsBlock changed = *block;
  const bool file_taken = apply_assignments(from_file, changed);
  const bool set_taken = apply_assignments(from_set, changed);
  if (!file_taken || !set_taken) {
    tell(texts::NOTHING_WRITTEN_MESSAGE);
    return 255;
  }
  const platform::Status written = replace_settings_file(changed);
  if (written.ok()) return 0;
  tell(texts::CANNOT_OPEN_MESSAGE);
  tell("tovix-setup: " + written.message() + "\n");
  return 255;
}

int edit() {
  const CurrentFile read = read_current_file();
  const std::optional<SettingsBlock> block = block_of(read, false);
  if (!block) return 255;
  warn_odd_values(*block, texts::ODD_VALUE_EDITED_FORMAT);
  Settings values = decode_settings(*block);
  const SettingsBlock defaults = default_block();
  Settings default_values = decode_settings(defaults);
  for (const SettingEntry& e : setting_entries()) {
    if (e.name == nullptr || !holds_odd_value(*block, e)) continue;
    if (e.word != nullptr) {
      e.word(values) = stored_word(defaults, e);
    } else {
      std::memcpy(e.text(values), e.text(default_values), DIR_FIELD_SIZE);
    }
  }
  return run_setup_editing(values, *block, read);
}

}  // namespace

namespace {

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

}  // namespace

std::vector<Assignment> answer_lines(const std::string& where, const std::string& text) {
  std::vector<Assignment> lines;
  size_t number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (at == 0 && line.starts_with(UTF8_BYTE_ORDER_MARK))
      line.erase(0, UTF8_BYTE_ORDER_MARK.size());
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    lines.push_back({where + ":" + std::to_string(number), line});
  }
  return lines;
}

bool apply_assignments(const std::vector<Assignment>& assignments, SettingsBlock& block) {
  // Changes collect in a copy, so block is untouched when anything is refused. The loop goes on
  // after a refusal, so one run reports all the bad assignments.
  SettingsBlock changed = block;
  std::set<const SettingEntry*> named;
  bool all_taken = true;
  for (const Assignment& a : assignments) {
    // The first "=" splits the text, so a directory value may itself contain one.
    const size_t equals = a.text.find('=');
    if (equals == std::string::npos) {
      refuse(a.where, a.text, texts::NOT_AN_ASSIGNMENT_MESSAGE);
      all_taken = false;
      continue;
    }
    const SettingEntry* entry = find_setting(std::string_view(a.text).substr(0, equals));
    const char* why = nullptr;
    std::optional<std::string> bytes;
    if (entry == nullptr) {
      why = texts::UNKNOWN_SETTING_MESSAGE;
    } else if (!named.insert(entry).second) {
      // The entry was added to the set before its value was checked, so a second assignment counts
      // as a repeat even when the first was refused.
      why = texts::TWICE_MESSAGE;
    } else {
      const std::optional<std::string> value = locale_text::from_locale(a.text.substr(equals + 1));
      if (!value) {
        why = texts::UNCONVERTIBLE_VALUE_RULE;
      } else {
        bytes = field_bytes(*entry, *value, why);
      }
    }
    if (!bytes) {
      refuse(a.where, a.text, why);
      all_taken = false;
      continue;
    }
    // bytes holds 2 or 80 bytes by the entry's encoding, and named entries all have their place in
    // the file, so the copy stays inside the block.
    std::memcpy(changed.data() + entry->offset, bytes->data(), bytes->size());
  }
  if (all_taken) block = changed;
  return all_taken;
}

int run_settings_request(const SettingsRequest& request) {
  if (request.show || !request.get.empty()) return show(request);
  if (request.edit) return edit();
  return change(request);
}
