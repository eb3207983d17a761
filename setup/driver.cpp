#include "setup/driver.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/process/keyboard_break.h"
#include "platform/process/run_limits.h"
#include "platform/terminal/console_in.h"
#include "platform/terminal/console_out.h"
#include "platform/text/format.h"
#include "platform/text/sjis.h"
#include "platform/terminal/terminal.h"
#include "setup/prompts.h"
#include "setup/texts.h"
#include "version.h"

namespace {

enum class Ask { MODE, YES_NO, PLAIN_NUMBER, FUNCTION_NUMBER, TEXT, TEMP_DIR };

struct Question {
  Ask kind;
  const char* prompt;
  int16_t* word;              // the field of a word question
  DirField* text;             // the field of a text question
  const YesNo* asked_when;    // asked only when this answer is yes; nullptr: always
};

// The questions in the order they are asked.
const Question QUESTIONS[] = {
    {Ask::MODE, texts::CIRCLE_NAME_QUESTION, &settings.circle_name_input, nullptr, nullptr},
    {Ask::YES_NO, texts::CATEGORY_QUESTION, &settings.category_input, nullptr, nullptr},
    {Ask::YES_NO, texts::AUTHOR_QUESTION, &settings.author_input, nullptr, nullptr},
    {Ask::YES_NO, texts::SEARCH_FROM_TOP_QUESTION, &settings.search_from_top, nullptr, nullptr},
    {Ask::YES_NO, texts::COPY_EVENT_QUESTION, &settings.copy_event, nullptr, nullptr},
    {Ask::YES_NO, texts::AUTO_DATE_QUESTION, &settings.auto_date, nullptr, nullptr},
    {Ask::YES_NO, texts::FEP_QUESTION, &settings.fep_control, nullptr, nullptr},
    {Ask::YES_NO, texts::CASE_SENSITIVE_QUESTION, &settings.case_sensitive_search, nullptr, nullptr},
    {Ask::YES_NO, texts::EMS_QUESTION, &settings.use_ems, nullptr, nullptr},
    {Ask::PLAIN_NUMBER, texts::EMS_PAGES_QUESTION, &settings.ems_pages, nullptr, &settings.use_ems},
    {Ask::YES_NO, texts::TEMP_FILES_QUESTION, &settings.use_temp_files, nullptr, nullptr},
    {Ask::TEMP_DIR, texts::TEMP_DIR_QUESTION, nullptr, &settings.temp_dir, &settings.use_temp_files},
    {Ask::YES_NO, texts::SIMPLE_SCREEN_QUESTION, &settings.simple_screen, nullptr, nullptr},
    {Ask::TEXT, texts::DATA_DIR_QUESTION, nullptr, &settings.data_dir, nullptr},
    {Ask::FUNCTION_NUMBER, texts::F6_QUESTION, &settings.function_keys[0], nullptr, nullptr},
    {Ask::FUNCTION_NUMBER, texts::F7_QUESTION, &settings.function_keys[1], nullptr, nullptr},
    {Ask::FUNCTION_NUMBER, texts::F8_QUESTION, &settings.function_keys[2], nullptr, nullptr},
    {Ask::FUNCTION_NUMBER, texts::F9_QUESTION, &settings.function_keys[3], nullptr, nullptr},
    {Ask::FUNCTION_NUMBER, texts::F10_QUESTION, &settings.function_keys[4], nullptr, nullptr},
    {Ask::YES_NO, texts::SAVE_QUESTION, &settings.save_answer, nullptr, nullptr},
};

// The temporary directory needs room for the backslash added when it is
// saved: an answer of 79 bytes that does not end in one is asked again.
void ask_temp_dir(const char* prompt) {
  for (;;) {
    DirField before;
    std::memcpy(before, settings.temp_dir, DIR_FIELD_SIZE);
    ask_text(prompt, settings.temp_dir);
    const size_t length = std::strlen(settings.temp_dir);
    if (length < DIR_FIELD_SIZE - 1 || ends_in_backslash(settings.temp_dir, length)) return;
    std::memcpy(settings.temp_dir, before, DIR_FIELD_SIZE);
    console_write_out(texts::NO_ROOM_FOR_BACKSLASH_MESSAGE);
  }
}

void ask(const Question& question) {
  switch (question.kind) {
    case Ask::MODE: ask_mode(question.prompt, *question.word); break;
    case Ask::YES_NO: ask_yes_no(question.prompt, *question.word); break;
    case Ask::PLAIN_NUMBER:
      ask_number(question.prompt, *question.word, PLAIN_NUMBER);
      console_write_out("\n");  // the number prompt ends no line
      break;
    case Ask::FUNCTION_NUMBER: ask_number(question.prompt, *question.word, FUNCTION_NUMBER); break;
    case Ask::TEXT: ask_text(question.prompt, *question.text); break;
    case Ask::TEMP_DIR: ask_temp_dir(question.prompt); break;
  }
}

}  // namespace

void show_banner() {
  console_write_out("\x1b*");  // clears the screen, cursor to the top left
  console_write_out("\n\n");
  console_write_out(platform::format(texts::BANNER_FORMAT, TOVIX_VERSION));
  console_write_out(texts::HELP_LINES);
  std::memset(settings.data_dir, 0, DIR_FIELD_SIZE);
  std::memset(settings.temp_dir, 0, DIR_FIELD_SIZE);
  platform::keyboard_break::set_handler(on_break);
}

namespace {

[[noreturn]] void report_no_memory() {
  platform::console_out::write_stderr(texts::NO_MEMORY_MESSAGE);
  std::exit(255);
}

}  // namespace

void set_memory_report() { platform::run_limits::set_report(report_no_memory, texts::NO_MEMORY_MESSAGE); }

void on_break(int) {
  platform::console_out::write_stderr(texts::USER_BREAK_MESSAGE);
  std::exit(255);
}

void ask_all() {
  for (const Question& question : QUESTIONS) {
    if (question.asked_when != nullptr && *question.asked_when != YES) continue;
    ask(question);
  }
  if (settings.save_answer == NO) {
    console_write_out(texts::ABORTED_MESSAGE);
    platform::console_out::flush_stdout();
    std::exit(255);
  }
  add_trailing_backslash(settings.temp_dir);
}

bool ends_in_backslash(const char* text, size_t length) {
  size_t last = length;  // start of the last character
  for (size_t at = 0; at < length;) {
    last = at;
    at += platform::sjis::is_lead_byte(static_cast<uint8_t>(text[at])) && at + 1 < length ? 2 : 1;
  }
  return last < length && length - last == 1 && text[last] == '\\';
}

void add_trailing_backslash(DirField& field) {
  const size_t length = std::strlen(field);
  if (ends_in_backslash(field, length) || length + 1 >= DIR_FIELD_SIZE) return;
  field[length] = '\\';
  field[length + 1] = '\0';
}

int run_setup() {
  std::setlocale(LC_CTYPE, "");
  platform::terminal::init();
  // Keys typed while a prompt is written wait, unechoed, for their question.
  platform::terminal::set_keys_held(true);
  // Ctrl-Z stops the programme at every question, key questions too, and
  // the question comes back when it continues.
  platform::console_in::set_suspend_key(true);
  platform::console_in::set_resume_handler(show_question_again);
  reset_settings();
  show_banner();
  ask_all();
  // Answers given to questions that could not be shown are not saved: the
  // run ends as every abort does, the old file untouched.
  if (platform::console_out::report_stdout_error()) std::exit(255);
  write_settings();
  console_write_out(texts::SAVED_MESSAGE);
  // The file is saved; a closing message that cannot be shown is told, and
  // the status still says the save was made.
  platform::console_out::report_stdout_error();
  return 0;
}
