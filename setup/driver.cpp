#include "setup/driver.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/process/keyboard_break.h"
#include "platform/terminal/console_in.h"
#include "platform/terminal/console_out.h"
#include "platform/text/sjis.h"
#include "platform/terminal/terminal.h"
#include "setup/prompts.h"

namespace {

constexpr const char* VERSION = "1.50";

// Shown after the banner line, in this order.
constexpr std::string_view HELP_LINES =
    //   大文字で書いてある方がデフォルト値になります。\n
    "  \x91\xe5\x95\xb6\x8e\x9a\x82\xc5\x8f\x91\x82\xa2\x82\xc4\x82\xa0\x82\xe9\x95\xfb\x82\xaa"
    "\x83\x66\x83\x74\x83\x48\x83\x8b\x83\x67\x92\x6c\x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb7"
    "\x81\x42\n"
    //   例 : <y/No> ならリターンキーのみでNOとなります。\n
    "  \x97\xe1 : <y/No> \x82\xc8\x82\xe7\x83\x8a\x83\x5e\x81\x5b\x83\x93\x83\x4c\x81\x5b\x82\xcc"
    "\x82\xdd\x82\xc5NO\x82\xc6\x82\xc8\x82\xe8\x82\xdc\x82\xb7\x81\x42\n"
    //   機能番号は表示された数字がデフォルトです。\n
    "  \x8b\x40\x94\x5c\x94\xd4\x8d\x86\x82\xcd\x95\x5c\x8e\xa6\x82\xb3\x82\xea\x82\xbd\x90\x94"
    "\x8e\x9a\x82\xaa\x83\x66\x83\x74\x83\x48\x83\x8b\x83\x67\x82\xc5\x82\xb7\x81\x42\n"
    //   機能番号についてはマニュアルを参照してください\n\n
    "  \x8b\x40\x94\x5c\x94\xd4\x8d\x86\x82\xc9\x82\xc2\x82\xa2\x82\xc4\x82\xcd\x83\x7d\x83\x6a"
    "\x83\x85\x83\x41\x83\x8b\x82\xf0\x8e\x51\x8f\xc6\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3"
    "\x82\xa2\n\n";

// SETUP を中断しました。\n
constexpr std::string_view ABORTED_MESSAGE =
    "SETUP \x82\xf0\x92\x86\x92\x66\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";

// \n\ntovix.iniをsaveしました。\n
constexpr std::string_view SAVED_MESSAGE =
    "\n\ntovix.ini\x82\xf0save\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";

//   長すぎます(末尾の\を含めて79バイトまで)。\n
constexpr std::string_view NO_ROOM_FOR_BACKSLASH_MESSAGE =
    "  \x92\xb7\x82\xb7\x82\xac\x82\xdc\x82\xb7(\x96\x96\x94\xf6\x82\xcc\\\x82\xf0\x8a\xdc\x82\xdf"
    "\x82\xc4" "79\x83\x6f\x83\x43\x83\x67\x82\xdc\x82\xc5)\x81\x42\n";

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
    // サークル名の自動入力方法は?
    {Ask::MODE,
     "\x83\x54\x81\x5b\x83\x4e\x83\x8b\x96\xbc\x82\xcc\x8e\xa9\x93\xae\x93\xfc\x97\xcd\x95\xfb"
     "\x96\x40\x82\xcd?",
     &settings.circle_name_input, nullptr, nullptr},
    // カテゴリの自動入力をしますか?
    {Ask::YES_NO,
     "\x83\x4a\x83\x65\x83\x53\x83\x8a\x82\xcc\x8e\xa9\x93\xae\x93\xfc\x97\xcd\x82\xf0\x82\xb5"
     "\x82\xdc\x82\xb7\x82\xa9?",
     &settings.category_input, nullptr, nullptr},
    // 筆者の自動入力をしますか?
    {Ask::YES_NO,
     "\x95\x4d\x8e\xd2\x82\xcc\x8e\xa9\x93\xae\x93\xfc\x97\xcd\x82\xf0\x82\xb5\x82\xdc\x82\xb7"
     "\x82\xa9?",
     &settings.author_input, nullptr, nullptr},
    // 自動入力の検索方法をトップレコードからにしますか?
    {Ask::YES_NO,
     "\x8e\xa9\x93\xae\x93\xfc\x97\xcd\x82\xcc\x8c\x9f\x8d\xf5\x95\xfb\x96\x40\x82\xf0\x83\x67"
     "\x83\x62\x83\x76\x83\x8c\x83\x52\x81\x5b\x83\x68\x82\xa9\x82\xe7\x82\xc9\x82\xb5\x82\xdc"
     "\x82\xb7\x82\xa9?",
     &settings.search_from_top, nullptr, nullptr},
    // イベントを前レコードからコピーしますか?
    {Ask::YES_NO,
     "\x83\x43\x83\x78\x83\x93\x83\x67\x82\xf0\x91\x4f\x83\x8c\x83\x52\x81\x5b\x83\x68\x82\xa9"
     "\x82\xe7\x83\x52\x83\x73\x81\x5b\x82\xb5\x82\xdc\x82\xb7\x82\xa9?",
     &settings.copy_event, nullptr, nullptr},
    // 入力した日付を自動決定しますか?
    {Ask::YES_NO,
     "\x93\xfc\x97\xcd\x82\xb5\x82\xbd\x93\xfa\x95\x74\x82\xf0\x8e\xa9\x93\xae\x8c\x88\x92\xe8"
     "\x82\xb5\x82\xdc\x82\xb7\x82\xa9?",
     &settings.auto_date, nullptr, nullptr},
    // FEPの自動制御をしますか?
    {Ask::YES_NO,
     "FEP\x82\xcc\x8e\xa9\x93\xae\x90\xa7\x8c\xe4\x82\xf0\x82\xb5\x82\xdc\x82\xb7\x82\xa9?",
     &settings.fep_control, nullptr, nullptr},
    // 検索時、大小,全半角文字の区別をしますか?
    {Ask::YES_NO,
     "\x8c\x9f\x8d\xf5\x8e\x9e\x81\x41\x91\xe5\x8f\xac,\x91\x53\x94\xbc\x8a\x70\x95\xb6\x8e\x9a"
     "\x82\xcc\x8b\xe6\x95\xca\x82\xf0\x82\xb5\x82\xdc\x82\xb7\x82\xa9?",
     &settings.case_sensitive_search, nullptr, nullptr},
    // EMSを使用しますか?
    {Ask::YES_NO, "EMS\x82\xf0\x8e\x67\x97\x70\x82\xb5\x82\xdc\x82\xb7\x82\xa9?", &settings.use_ems,
     nullptr, nullptr},
    //  -> EMSの最大使用ページを入力して下さい(0=MAX)
    {Ask::PLAIN_NUMBER,
     " -> EMS\x82\xcc\x8d\xc5\x91\xe5\x8e\x67\x97\x70\x83\x79\x81\x5b\x83\x57\x82\xf0\x93\xfc"
     "\x97\xcd\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2(0=MAX)",
     &settings.ems_pages, nullptr, &settings.use_ems},
    // テンポラリファイルを使用しますか?
    {Ask::YES_NO,
     "\x83\x65\x83\x93\x83\x7c\x83\x89\x83\x8a\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8e\x67"
     "\x97\x70\x82\xb5\x82\xdc\x82\xb7\x82\xa9?",
     &settings.use_temp_files, nullptr, nullptr},
    //  -> テンポラリディレクトリを指定してください
    {Ask::TEMP_DIR,
     " -> \x83\x65\x83\x93\x83\x7c\x83\x89\x83\x8a\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83"
     "\x8a\x82\xf0\x8e\x77\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2",
     nullptr, &settings.temp_dir, &settings.use_temp_files},
    // 画面をシンプルモードにしますか?
    {Ask::YES_NO,
     "\x89\xe6\x96\xca\x82\xf0\x83\x56\x83\x93\x83\x76\x83\x8b\x83\x82\x81\x5b\x83\x68\x82\xc9"
     "\x82\xb5\x82\xdc\x82\xb7\x82\xa9?",
     &settings.simple_screen, nullptr, nullptr},
    // デフォルトデータディレクトリを指定してください
    {Ask::TEXT,
     "\x83\x66\x83\x74\x83\x48\x83\x8b\x83\x67\x83\x66\x81\x5b\x83\x5e\x83\x66\x83\x42\x83\x8c"
     "\x83\x4e\x83\x67\x83\x8a\x82\xf0\x8e\x77\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3"
     "\x82\xa2",
     nullptr, &settings.data_dir, nullptr},
    // \nF6の機能番号を入力して下さい  (and F7 .. F10 below)
    {Ask::FUNCTION_NUMBER,
     "\nF6\x82\xcc\x8b\x40\x94\x5c\x94\xd4\x8d\x86\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x89"
     "\xba\x82\xb3\x82\xa2",
     &settings.function_keys[0], nullptr, nullptr},
    {Ask::FUNCTION_NUMBER,
     "\nF7\x82\xcc\x8b\x40\x94\x5c\x94\xd4\x8d\x86\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x89"
     "\xba\x82\xb3\x82\xa2",
     &settings.function_keys[1], nullptr, nullptr},
    {Ask::FUNCTION_NUMBER,
     "\nF8\x82\xcc\x8b\x40\x94\x5c\x94\xd4\x8d\x86\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x89"
     "\xba\x82\xb3\x82\xa2",
     &settings.function_keys[2], nullptr, nullptr},
    {Ask::FUNCTION_NUMBER,
     "\nF9\x82\xcc\x8b\x40\x94\x5c\x94\xd4\x8d\x86\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x89"
     "\xba\x82\xb3\x82\xa2",
     &settings.function_keys[3], nullptr, nullptr},
    {Ask::FUNCTION_NUMBER,
     "\nF10\x82\xcc\x8b\x40\x94\x5c\x94\xd4\x8d\x86\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x89"
     "\xba\x82\xb3\x82\xa2",
     &settings.function_keys[4], nullptr, nullptr},
    // \n\n\n以上をSAVEしてよいですか
    {Ask::YES_NO,
     "\n\n\n\x88\xc8\x8f\xe3\x82\xf0SAVE\x82\xb5\x82\xc4\x82\xe6\x82\xa2\x82\xc5\x82\xb7\x82\xa9",
     &settings.save_answer, nullptr, nullptr},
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
    console_write_out(NO_ROOM_FOR_BACKSLASH_MESSAGE);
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
  console_write_out(std::string("--- Tovix setup programme ") + VERSION + " ---\n");
  console_write_out(HELP_LINES);
  std::memset(settings.data_dir, 0, DIR_FIELD_SIZE);
  std::memset(settings.temp_dir, 0, DIR_FIELD_SIZE);
  platform::keyboard_break::set_handler(on_break);
}

void on_break(int) {
  platform::console_out::write_stderr("User Break !!\n");
  std::exit(255);
}

void ask_all() {
  for (const Question& question : QUESTIONS) {
    if (question.asked_when != nullptr && *question.asked_when != YES) continue;
    ask(question);
  }
  if (settings.save_answer == NO) {
    console_write_out(ABORTED_MESSAGE);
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
  console_write_out(SAVED_MESSAGE);
  // The file is saved; a closing message that cannot be shown is told, and
  // the status still says the save was made.
  platform::console_out::report_stdout_error();
  return 0;
}
