#include "setup/driver.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/keyboard_break.h"
#include "platform/process/run_limits.h"
#include "platform/terminal/console_in.h"
#include "platform/terminal/console_out.h"
#include "platform/terminal/terminal.h"
#include "platform/text/format.h"
#include "platform/text/sjis.h"
#include "setup/prompts.h"
#include "setup/texts.h"
#include "version.h"

namespace {

// The temporary directory needs room for the backslash added when it is
// saved: an answer of 79 bytes that does not end in one is asked again.
Asked ask_directory(const char* prompt, DirField& field, bool offering) {
  return offering ? ask_text_offering(prompt, field) : ask_text(prompt, field);
}

Asked ask_temp_dir(const char* prompt, DirField& field, bool offering) {
  for (;;) {
    DirField before;
    std::memcpy(before, field, DIR_FIELD_SIZE);
    if (ask_directory(prompt, field, offering) == Asked::BACK) return Asked::BACK;
    const size_t length = std::strlen(field);
    if (length < DIR_FIELD_SIZE - 1 || ends_in_backslash(field, length)) return Asked::ANSWERED;
    std::memcpy(field, before, DIR_FIELD_SIZE);
    console_write_out(texts::NO_ROOM_FOR_BACKSLASH_MESSAGE);
  }
}

// Asks the question of entry with the prompt routine of its encoding; a
// directory question offering shows the field's text as its answer.
Asked ask(const SettingEntry& entry, bool offering) {
  switch (entry.encoding) {
    case Encoding::MODE:
      return ask_mode(entry.question, entry.word(settings));
    case Encoding::YES_NO:
      return ask_yes_no(entry.question, entry.word(settings));
    case Encoding::PLAIN_NUMBER: {
      const Asked asked = ask_number(entry.question, entry.word(settings), PLAIN_NUMBER);
      if (asked == Asked::ANSWERED) console_write_out("\n");  // the number prompt ends no line
      return asked;
    }
    case Encoding::FUNCTION_NUMBER:
      return ask_number(entry.question, entry.word(settings), FUNCTION_NUMBER);
    case Encoding::DIRECTORY:
      return ask_directory(entry.question, entry.text(settings), offering);
    case Encoding::TEMP_DIRECTORY:
      return ask_temp_dir(entry.question, entry.text(settings), offering);
    case Encoding::FIXED:
      break;
  }
  return Asked::ANSWERED;
}

bool asked_now(const SettingEntry& entry) {
  return entry.question != nullptr &&
         (entry.asked_when == nullptr || entry.asked_when(settings) == yes_no::YES);
}

// A question not asked keeps the value its field had at the start.
void keep_start_value(const SettingEntry& entry, Settings& start) {
  if (entry.word != nullptr) {
    entry.word(settings) = entry.word(start);
  } else {
    std::memcpy(entry.text(settings), entry.text(start), DIR_FIELD_SIZE);
  }
}

// The questions of the table in order, the ones asked by condition by the
// answers given so far. ↑ goes back to the question asked before, whose
// answer is its field's value now; a directory question answered once
// offers its text from then on.
void ask_questions(bool offering) {
  Settings start = settings;
  const std::span<const SettingEntry> entries = setting_entries();
  std::vector<size_t> asked;  // the questions answered, in order
  std::vector<bool> answered_once(entries.size(), offering);
  for (size_t at = 0; at < entries.size();) {
    const SettingEntry& entry = entries[at];
    if (entry.question == nullptr) {
      ++at;
      continue;
    }
    if (!asked_now(entry)) {
      keep_start_value(entry, start);
      ++at;
      continue;
    }
    set_going_back(!asked.empty());
    if (ask(entry, answered_once[at]) == Asked::BACK) {
      at = asked.back();
      asked.pop_back();
      continue;
    }
    answered_once[at] = true;
    asked.push_back(at);
    ++at;
  }
  set_going_back(false);
}

}  // namespace

void show_banner() {
  console_write_out("\x1b*");  // clears the screen, cursor to the top left
  console_write_out("\n\n");
  console_write_out(platform::format(texts::BANNER_FORMAT, TOVIX_VERSION));
  console_write_out(texts::HELP_LINES);
  for (const SettingEntry& e : setting_entries()) {
    if (e.text != nullptr) std::memset(e.text(settings), 0, DIR_FIELD_SIZE);
  }
  platform::keyboard_break::set_handler(on_break);
}

namespace {

[[noreturn]] void report_no_memory() {
  platform::console_out::write_stderr(texts::NO_MEMORY_MESSAGE);
  std::exit(255);
}

}  // namespace

void set_memory_report() {
  platform::run_limits::set_report(report_no_memory, texts::NO_MEMORY_MESSAGE);
}

void on_break(int) {
  platform::console_out::write_stderr(texts::USER_BREAK_MESSAGE);
  std::exit(255);
}

void ask_all() { ask_all(false); }

void ask_all(bool offering) {
  ask_questions(offering);
  if (settings.save_answer == yes_no::NO) {
    console_write_out(texts::ABORTED_MESSAGE);
    platform::console_out::flush_stdout();
    std::exit(255);
  }
  add_saved_backslashes(settings);
}

bool ends_in_backslash(const char* text, size_t length) {
  size_t last = length;  // start of the last character
  for (size_t at = 0; at < length;) {
    last = at;
    at += platform::sjis::is_lead_byte(static_cast<uint8_t>(text[at])) && at + 1 < length ? 2 : 1;
  }
  return last < length && length - last == 1 && text[last] == '\\';
}

void add_saved_backslashes(Settings& s) {
  for (const SettingEntry& e : setting_entries()) {
    if (e.encoding == Encoding::TEMP_DIRECTORY) add_trailing_backslash(e.text(s));
  }
}

void add_trailing_backslash(DirField& field) {
  const size_t length = std::strlen(field);
  if (ends_in_backslash(field, length) || length + 1 >= DIR_FIELD_SIZE) return;
  field[length] = '\\';
  field[length + 1] = '\0';
}

namespace {

void start_console() {
  std::setlocale(LC_CTYPE, "");
  platform::terminal::init();
  // Keys typed while a prompt is written wait, unechoed, for their question.
  platform::terminal::set_keys_held(true);
  // Ctrl-Z stops the program at every question, key questions too, and
  // the question comes back when it continues.
  platform::console_in::set_suspend_key(true);
  platform::console_in::set_resume_handler(show_question_again);
}

// The end of a run whose answers are in settings, the file to be base with
// every setting written over it.
int save(const SettingsBlock& base) {
  // Answers given to questions that could not be shown are not saved: the
  // run ends as every abort does, the old file untouched.
  if (platform::console_out::report_stdout_error()) std::exit(255);
  write_settings_over(base);
  console_write_out(texts::SAVED_MESSAGE);
  // The file is saved; a closing message that cannot be shown is told, and
  // the status still says the save was made.
  platform::console_out::report_stdout_error();
  return 0;
}

}  // namespace

int run_setup() {
  start_console();
  reset_settings();
  show_banner();
  ask_all();
  return save(encode_settings(settings));
}

int run_setup_editing(const Settings& values, const SettingsBlock& file) {
  start_console();
  show_banner();
  settings = values;
  settings.save_answer = yes_no::NO;
  ask_all(true);
  return save(file);
}
