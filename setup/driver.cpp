#include "setup/driver.h"

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/process/keyboard_break.h"
#include "platform/terminal/console_in.h"
#include "platform/terminal/console_out.h"
#include "platform/terminal/terminal.h"
#include "platform/text/format.h"
#include "setup/failure.h"
#include "setup/texts.h"
#include "version.h"

namespace {

// The questions of one run: the record they fill and the prompts that ask.
struct Questions {
  Settings& settings;
  PromptContext& prompts;
  bool offering;  // the directory questions offer their fields' text
};

Asked ask_directory(Questions& q, const char* prompt, DirField& field, bool offering) {
  return offering ? q.prompts.ask_text_offering(prompt, field) : q.prompts.ask_text(prompt, field);
}

// The temporary directory needs room for the backslash added when it is
// saved: an answer of 79 bytes that does not end in one is asked again.
Asked ask_temp_dir(Questions& q, const char* prompt, DirField& field, bool offering) {
  for (;;) {
    DirField before;
    std::memcpy(before, field, DIR_FIELD_SIZE);
    if (ask_directory(q, prompt, field, offering) == Asked::BACK) return Asked::BACK;
    const size_t length = std::strlen(field);
    if (length < DIR_FIELD_SIZE - 1 || ends_in_backslash(field, length)) return Asked::ANSWERED;
    std::memcpy(field, before, DIR_FIELD_SIZE);
    console_write_out(texts::NO_ROOM_FOR_BACKSLASH_MESSAGE);
  }
}

// Asks the question of entry with the prompt routine of its encoding; a
// directory question offering shows the field's text as its answer.
Asked ask(Questions& q, const SettingEntry& entry, bool offering) {
  Settings& s = q.settings;
  switch (entry.encoding) {
    case Encoding::MODE:
      return q.prompts.ask_mode(entry.question, entry.word(s));
    case Encoding::YES_NO:
      return q.prompts.ask_yes_no(entry.question, entry.word(s));
    case Encoding::PLAIN_NUMBER: {
      const Asked asked = q.prompts.ask_number(entry.question, entry.word(s), PLAIN_NUMBER);
      if (asked == Asked::ANSWERED) console_write_out("\n");  // the number prompt ends no line
      return asked;
    }
    case Encoding::FUNCTION_NUMBER:
      return q.prompts.ask_number(entry.question, entry.word(s), FUNCTION_NUMBER);
    case Encoding::DIRECTORY:
      return ask_directory(q, entry.question, entry.text(s), offering);
    case Encoding::TEMP_DIRECTORY:
      return ask_temp_dir(q, entry.question, entry.text(s), offering);
    case Encoding::FIXED:
      break;
  }
  return Asked::ANSWERED;
}

bool asked_now(const SettingEntry& entry, Settings& s) {
  return entry.question != nullptr &&
         (entry.asked_when == nullptr || entry.asked_when(s) == yes_no::YES);
}

// A question not asked keeps the value its field had at the start.
void keep_start_value(const SettingEntry& entry, Settings& s, Settings& start) {
  if (entry.word != nullptr) {
    entry.word(s) = entry.word(start);
  } else {
    std::memcpy(entry.text(s), entry.text(start), DIR_FIELD_SIZE);
  }
}

// The questions of the table in order, the ones asked by condition by the
// answers given so far. ↑ goes back to the question asked before, whose
// answer is its field's value now; a directory question answered once
// offers its text from then on.
void ask_questions(Questions& q) {
  Settings start = q.settings;
  const std::span<const SettingEntry> entries = setting_entries();
  std::vector<size_t> asked;  // the questions answered, in order
  std::vector<bool> answered_once(entries.size(), q.offering);
  for (size_t at = 0; at < entries.size();) {
    const SettingEntry& entry = entries[at];
    if (entry.question == nullptr) {
      ++at;
      continue;
    }
    if (!asked_now(entry, q.settings)) {
      keep_start_value(entry, q.settings, start);
      ++at;
      continue;
    }
    q.prompts.set_going_back(!asked.empty());
    if (ask(q, entry, answered_once[at]) == Asked::BACK) {
      at = asked.back();
      asked.pop_back();
      continue;
    }
    answered_once[at] = true;
    asked.push_back(at);
    ++at;
  }
  q.prompts.set_going_back(false);
}

void start_console(PromptContext& prompts) {
  platform::terminal::init();
  // Keys typed while a prompt is written wait, unechoed, for their question.
  platform::terminal::set_keys_held(true);
  // Ctrl-Z stops the program at every question, key questions too, and
  // the question comes back when it continues.
  platform::console_in::set_suspend_key(true);
  platform::console_in::set_resume_handler([&prompts] { prompts.show_question_again(); });
}

// The end of a run whose answers are in settings, the file to be base with
// every setting written over it; with read, only if tovix.ini is still as
// it was read.
int save(const Settings& settings, const SettingsBlock& base, const CurrentFile* read) {
  // Answers given to questions that could not be shown are not saved: the
  // run ends as every abort does, the old file untouched.
  if (platform::console_out::report_stdout_error()) abort_run(Abort::OUTPUT_LOST);
  platform::DirectoryLock lock;
  if (!lock_settings(lock).ok()) abort_run(Abort::LOCKED);
  if (read != nullptr && !same_file(read_current_file(), *read)) abort_run(Abort::CHANGED);
  const platform::Status written = write_settings(settings, base);
  if (!written.ok()) abort_run(Abort::NOT_WRITTEN, written);
  console_write_out(texts::SAVED_MESSAGE);
  // The file is saved; a closing message that cannot be shown is told, and
  // the status still says the save was made.
  platform::console_out::report_stdout_error();
  return 0;
}

// The questions from values, then the save over base (read: the file as it
// was read for them).
int run_from(const Settings& values, const SettingsBlock* base, const CurrentFile* read) {
  const bool offering = read != nullptr;
  PromptContext prompts(console_prompt_console());
  start_console(prompts);
  Settings settings = values;
  show_banner(settings);
  if (offering) settings = values;
  settings.save_answer = yes_no::NO;
  ask_all(settings, prompts, offering);
  const int status = save(settings, base != nullptr ? *base : encode_settings(settings), read);
  platform::console_in::set_resume_handler(nullptr);
  return status;
}

}  // namespace

void show_banner(Settings& settings) {
  console_write_out("\x1b*");  // clears the screen, cursor to the top left
  console_write_out("\n\n");
  console_write_out(platform::format(texts::BANNER_FORMAT, TOVIX_VERSION));
  console_write_out(texts::HELP_LINES);
  for (const SettingEntry& e : setting_entries()) {
    if (e.text != nullptr) std::memset(e.text(settings), 0, DIR_FIELD_SIZE);
  }
  platform::keyboard_break::set_handler(on_break);
}

void on_break(int) { abort_run(Abort::USER_BREAK); }

void ask_all(Settings& settings, PromptContext& prompts, bool offering) {
  Questions questions{settings, prompts, offering};
  ask_questions(questions);
  if (settings.save_answer == yes_no::NO) abort_run(Abort::DECLINED);
  add_saved_backslashes(settings);
}

int run_setup() { return run_from(default_settings(), nullptr, nullptr); }

int run_setup_editing(const Settings& values, const SettingsBlock& file, const CurrentFile& read) {
  return run_from(values, &file, &read);
}
