#include "setup/settings_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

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

// "tovix-setup: <where>: <what>: <why>\n", what as the user gave it.
void refuse(const std::string& where, std::string_view what, const char* why) {
  std::string line = locale_text::to_locale("tovix-setup: " + where + ": ");
  line += platform::console_out::outside_text_for_stderr(what);
  line += locale_text::to_locale(std::string(": ") + why + "\n");
  platform::write_all(STDERR_FILENO, line);
}

bool print(const std::string& text) {
  if (platform::write_all(STDOUT_FILENO, text)) return true;
  tell(std::string("tovix-setup: standard output: ") + std::strerror(errno) + "\n");
  return false;
}

// A value for standard output: on a terminal its control bytes (a
// directory's) shown as "?", so that none acts on the terminal; elsewhere
// the bytes as they are, to be read back.
std::string shown_value(const SettingsBlock& block, const SettingEntry& entry) {
  return platform::console_out::outside_text_for_stdout(value_text(block, entry));
}

// The question of a setting as its comment: without its line breaks and arrow.
std::string comment_of(const SettingEntry& entry) {
  std::string_view question = entry.question;
  while (!question.empty() && question.front() == '\n') question.remove_prefix(1);
  if (question.substr(0, 4) == " -> ") question.remove_prefix(4);
  return std::string(question);
}

// The warnings for what the file holds that no save writes.
void warn_odd_values(const SettingsBlock& block, const char* format) {
  for (const SettingEntry& e : setting_entries()) {
    if (e.offset == settings_block::NOT_IN_FILE || !holds_odd_value(block, e)) continue;
    if (e.name == nullptr) {
      tell(platform::format(texts::ODD_WORD_FORMAT, e.offset, stored_word(block, e),
                            e.default_word));
    } else {
      const std::string value =
          platform::console_out::outside_text_for_stderr(value_text(block, e));
      tell(platform::format(format, e.name, value.c_str()));
    }
  }
}

// The file to show or to change; nullopt after its message when it cannot
// be used. Without a file, the defaults.
std::optional<SettingsBlock> current_block(bool tell_missing) {
  const CurrentFile current = read_current_file();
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

int show(const SettingsRequest& request) {
  const std::optional<SettingsBlock> block = current_block(true);
  if (!block) return 255;
  warn_odd_values(*block, texts::ODD_VALUE_FORMAT);
  std::string out;
  if (request.get) {
    const SettingEntry* entry = find_setting(*request.get);
    if (entry == nullptr) {
      refuse("--get", *request.get, texts::UNKNOWN_SETTING_MESSAGE);
      return 255;
    }
    out = locale_text::to_locale(shown_value(*block, *entry)) + "\n";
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
      out += locale_text::to_locale("# " + comment_of(e) + "\n" + e.name + "=" +
                                    shown_value(*block, e) + "\n");
    }
  }
  return print(out) ? 0 : 255;
}

// The whole of an answer file, or nullopt after its message.
std::optional<std::string> read_answers(const std::string& name) {
  const bool standard_input = name == "-";
  const int fd = standard_input ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  std::string text;
  if (fd >= 0) {
    char piece[4096];
    for (;;) {
      const ssize_t got = ::read(fd, piece, sizeof piece);
      if (got > 0) {
        text.append(piece, static_cast<size_t>(got));
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got == 0) break;
      const int error = errno;
      if (!standard_input) ::close(fd);
      errno = error;
      refuse("--answers", name, std::strerror(errno));
      return std::nullopt;
    }
    if (!standard_input) ::close(fd);
    return text;
  }
  refuse("--answers", name, std::strerror(errno));
  return std::nullopt;
}

int change(const SettingsRequest& request) {
  std::optional<SettingsBlock> block = request.defaults ? default_block() : current_block(false);
  if (!block) return 255;
  std::vector<Assignment> assignments;
  if (request.answers) {
    const std::optional<std::string> text = read_answers(*request.answers);
    if (!text) {
      tell(texts::NOTHING_WRITTEN_MESSAGE);
      return 255;
    }
    const std::string where = *request.answers == "-" ? "(standard input)" : *request.answers;
    assignments = answer_lines(where, *text);
  }
  for (const std::string& argument : request.set) assignments.push_back({"--set", argument});
  if (!apply_assignments(assignments, *block)) {
    tell(texts::NOTHING_WRITTEN_MESSAGE);
    return 255;
  }
  const platform::Status written = replace_settings_file(*block);
  if (written.ok()) return 0;
  tell(texts::CANNOT_OPEN_MESSAGE);
  tell("tovix-setup: " + written.message() + "\n");
  return 255;
}

int edit() {
  const std::optional<SettingsBlock> block = current_block(false);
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
  return run_setup_editing(values, *block);
}

}  // namespace

std::vector<Assignment> answer_lines(const std::string& where, const std::string& text) {
  std::vector<Assignment> lines;
  size_t number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    lines.push_back({where + ":" + std::to_string(number), line});
  }
  return lines;
}

bool apply_assignments(const std::vector<Assignment>& assignments, SettingsBlock& block) {
  SettingsBlock changed = block;
  std::set<const SettingEntry*> named;
  bool all_taken = true;
  for (const Assignment& a : assignments) {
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
    std::memcpy(changed.data() + entry->offset, bytes->data(), bytes->size());
  }
  if (all_taken) block = changed;
  return all_taken;
}

int run_settings_request(const SettingsRequest& request) {
  if (request.show || request.get) return show(request);
  if (request.edit) return edit();
  return change(request);
}
