#include "setup/prompts.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/process/keyboard_break.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/console_in.h"
#include "platform/terminal/console_out.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal.h"
#include "platform/text/number_text.h"
#include "platform/text/sjis.h"
#include "setup/texts.h"

namespace {

constexpr int RET = platform::key_codes::RET;
constexpr int END_OF_INPUT = platform::key_codes::END_OF_INPUT;
constexpr int BACKSPACE = 8;
constexpr int NO_KEY = -2;                         // no key held back in edit_line
constexpr size_t TEXT_LIMIT = DIR_FIELD_SIZE - 1;  // bytes of text a field holds
const uint8_t UP_SCAN_CODE = platform::keys::key_data(platform::keys::Pc98Key::UP).scan_code;

// The scan code of a cursor key.
uint8_t scan_code_of(platform::keys::Pc98Key key) {
  return platform::keys::key_data(key).scan_code;
}

int console_read_key() {
  platform::console_out::flush_stdout();
  const uint8_t down = scan_code_of(platform::keys::Pc98Key::DOWN);
  const uint8_t left = scan_code_of(platform::keys::Pc98Key::LEFT);
  const uint8_t right = scan_code_of(platform::keys::Pc98Key::RIGHT);
  for (;;) {
    const int key = platform::console_in::read_byte();
    const uint8_t scan_code = platform::console_in::last_scan_code();
    // ↑ gives byte 11 with its scan code; a Ctrl-K, or the byte from a pipe, none.
    if (key == 0x0B && scan_code == UP_SCAN_CODE) return KEY_BACK;
    // ← and → give bytes 8 and 12 with their scan codes: cursor keys, dropped
    // at these questions. Byte 8 without one (BackSpace, or piped) erases.
    if (scan_code == left || scan_code == right) continue;
    if (key != '\n' || !platform::terminal::stdin_is_tty()) return key;
    // ↓ delivers the line feed too: a cursor key, dropped at these questions.
    if (scan_code == down) continue;
    // Between two key reads the terminal is in its ordinary mode, which turns
    // a RET typed ahead into a line feed; a terminal's Enter key is RET.
    return RET;
  }
}

bool console_read_line(std::string& line) {
  platform::console_out::flush_stdout();
  // A break that came while the prompt was written ends the run before the
  // line is waited for.
  platform::keyboard_break::end_run_if_pending();
  const bool got = platform::console_in::read_line(line);
  // A break that came with the end of the input (or with the line) wins over
  // both, before anything more is written.
  platform::keyboard_break::end_run_if_pending();
  return got;
}

platform::console_in::LineRead console_read_line_from(std::string& line, std::string_view start,
                                                      bool up_ends) {
  platform::console_out::flush_stdout();
  platform::keyboard_break::end_run_if_pending();
  const platform::console_in::LineRead got =
      platform::console_in::read_line_from(line, start, up_ends);
  platform::keyboard_break::end_run_if_pending();
  return got;
}

// A terminal gives its lines as UTF-8 unless it is a Shift-JIS one.
bool console_line_is_utf8() {
  return platform::terminal::stdin_is_tty() &&
         platform::charset::terminal_kind() != platform::charset::Kind::SHIFT_JIS;
}

}  // namespace

void console_write_out(std::string_view bytes) {
  platform::console_out::write_stdout(bytes);
  // A question waits after its text: an end by a signal ends that line first.
  if (platform::terminal::stdout_is_tty() && !bytes.empty()) {
    platform::terminal::set_line_open(bytes.back() != '\n');
  }
  platform::keyboard_break::end_run_if_pending();
}

namespace {

void console_echo(std::string_view bytes) { platform::console_out::echo(bytes); }

// A control byte (below 0x20, and 0x7F) that the number editor does not
// know: it is dropped, never stored or echoed.
bool is_unknown_control(int key) {
  return key != BACKSPACE && key != RET && ((key >= 0 && key < 0x20) || key == 0x7F);
}

bool is_lead(char c) { return platform::sjis::is_lead_byte(static_cast<uint8_t>(c)); }

// RET, Backspace and the control bytes are no part of a character.
bool is_control(int key) { return key == RET || key == BACKSPACE || is_unknown_control(key); }

}  // namespace

PromptContext::PromptContext(PromptConsole console) : io_(std::move(console)) {}

// The next key; ↑ only while there is a question to go back to.
int PromptContext::next_key() {
  for (;;) {
    const int key = io_.read_key();
    if (key != KEY_BACK || going_back_) return key;
  }
}

// ↑ ends the question's line; the question before comes on the next.
Asked PromptContext::back() {
  print("\n");
  return Asked::BACK;
}

void PromptContext::print_prompt(const char* prompt, std::string_view hint) {
  std::string text(prompt);
  text += hint;
  print(text);
  question_on_show_ = std::move(text);
  typed_on_show_.clear();
}

// Erases the last character of the k bytes at text from the screen and
// returns its length in bytes. Characters were taken whole, so walking from
// the start finds where the last one begins.
int PromptContext::erase_last_character(const char* text, int k) {
  int start = 0;
  for (int at = 0; at < k; at += is_lead(text[at]) ? 2 : 1) start = at;
  const int bytes = k - start;
  const int cells = bytes == 2 ? platform::sjis::cells_of(static_cast<uint8_t>(text[start]),
                                                          static_cast<uint8_t>(text[start + 1]))
                               : 1;
  const std::string back(static_cast<size_t>(cells), '\b');
  io_.echo(back + std::string(static_cast<size_t>(cells), ' ') + back);
  typed_on_show_.assign(text, static_cast<size_t>(start));
  return bytes;
}

// The typed line as Shift-JIS, or nullopt (after its message) when it cannot
// be stored. A carriage return before the line feed and anything from a zero
// byte on are not part of the text. A line that the console did not hold
// whole is longer than any that fits.
std::optional<std::string> PromptContext::field_text(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find('\0') > platform::console_in::LINE_LIMIT &&
      line.size() > platform::console_in::LINE_LIMIT) {
    print(texts::TOO_LONG_MESSAGE);
    return std::nullopt;
  }
  if (io_.line_is_utf8()) {
    std::optional<std::string> converted = platform::sjis::from_utf8(line);
    if (!converted) {
      print(texts::UNCONVERTIBLE_MESSAGE);
      return std::nullopt;
    }
    line = *converted;
  }
  line = line.substr(0, line.find('\0'));
  if (line.size() > TEXT_LIMIT) {
    print(texts::TOO_LONG_MESSAGE);
    return std::nullopt;
  }
  return line;
}

void PromptContext::show_question_again() {
  std::string_view question = question_on_show_;
  // The question's own blank lines are not repeated.
  while (!question.empty() && question.front() == '\n') question.remove_prefix(1);
  if (platform::terminal::stdout_is_tty()) print(question);
  if (!typed_on_show_.empty()) io_.echo(typed_on_show_);
}

PromptConsole console_prompt_console() {
  return {console_read_key,  console_read_line, console_line_is_utf8,
          console_write_out, console_echo,      console_read_line_from};
}

// The one loop of the key questions: raw keys until a letter of choices (in
// either case), RET or the end of the input (current); KEY_BACK for ↑ while
// going back is on. Every other key is dropped.
int16_t PromptContext::read_choice_key(std::initializer_list<Choice> choices, int16_t current) {
  for (;;) {
    const int key = next_key();
    if (key == KEY_BACK) return KEY_BACK;
    if (key == RET || key == END_OF_INPUT) return current;
    for (const Choice& choice : choices) {
      if (key == choice.letter || key == choice.letter - 'A' + 'a') return choice.answer;
    }
  }
}

YesNo PromptContext::read_yes_no_key(YesNo current) {
  return read_choice_key({{'Y', yes_no::YES}, {'N', yes_no::NO}}, current);
}

AutoInputMode PromptContext::read_mode_key(AutoInputMode current) {
  // n belongs to NO USE.
  return read_choice_key({{'O', NORMAL}, {'E', EXTRA}, {'N', NO_USE}}, current);
}

Asked PromptContext::ask_yes_no(const char* prompt, YesNo& field) {
  print_prompt(prompt, field == yes_no::YES ? texts::YES_HINT : texts::NO_HINT);
  const YesNo answer = read_yes_no_key(field);
  if (answer == KEY_BACK) return back();
  print(answer == yes_no::YES ? texts::YES_ECHO : texts::NO_ECHO);
  field = answer;
  return Asked::ANSWERED;
}

Asked PromptContext::ask_mode(const char* prompt, AutoInputMode& field) {
  static constexpr const char* hints[] = {texts::NORMAL_HINT, texts::EXTRA_HINT,
                                          texts::NO_USE_HINT};
  static constexpr const char* echoes[] = {texts::NORMAL_ECHO, texts::EXTRA_ECHO,
                                           texts::NO_USE_ECHO};
  print_prompt(prompt, hints[field]);
  const AutoInputMode answer = read_mode_key(field);
  if (answer == KEY_BACK) return back();
  print(echoes[answer]);
  field = answer;
  return Asked::ANSWERED;
}

void PromptContext::take_into_entry(char* text, int& k, std::string_view bytes) {
  std::memcpy(text + k, bytes.data(), bytes.size());
  io_.echo(bytes);
  k += static_cast<int>(bytes.size());
  typed_on_show_.assign(text, static_cast<size_t>(k));
}

char* PromptContext::edit_line(char* buffer) {
  const int capacity = static_cast<uint8_t>(buffer[0]);
  char* const text = buffer + 2;
  int k = 0;
  int key = next_key();
  while (key != RET && key != END_OF_INPUT) {
    if (key == KEY_BACK) {
      buffer[1] = 0;
      return nullptr;
    }
    int next = NO_KEY;
    const char byte = static_cast<char>(key);
    if (key == BACKSPACE) {
      if (k > 0) k -= erase_last_character(text, k);
    } else if (is_unknown_control(key)) {
      // dropped
    } else if (is_lead(byte)) {
      const int trail = next_key();
      if (trail == END_OF_INPUT) break;
      if (is_control(trail) || trail == KEY_BACK) {
        next = trail;  // no character: the lead byte goes, the key counts alone
      } else if (k + 2 < capacity) {
        const char pair[2] = {byte, static_cast<char>(trail)};
        take_into_entry(text, k, std::string_view(pair, 2));
      }
    } else if (k + 1 < capacity) {
      take_into_entry(text, k, std::string_view(&byte, 1));
    }
    key = next != NO_KEY ? next : next_key();
  }
  text[k] = '\0';
  buffer[1] = static_cast<char>(k);
  return text;
}

Asked PromptContext::ask_number(const char* prompt, int16_t& field, NumberKind kind) {
  const bool function = kind == FUNCTION_NUMBER;
  const int shown = function ? field + 1 : field;
  for (;;) {
    char hint[32];
    const char* format = function ? texts::FUNCTION_NUMBER_HINT_FORMAT : texts::NUMBER_HINT_FORMAT;
    std::snprintf(hint, sizeof hint, format, shown);
    print_prompt(prompt, hint);
    char entry[NUMBER_ENTRY_SIZE] = {NUMBER_ENTRY_CAPACITY, 0};
    const char* text = edit_line(entry);
    if (text == nullptr) return back();
    // Held as signed 16-bit: the low bits of the number.
    int16_t n = static_cast<int16_t>(static_cast<uint16_t>(platform::number_text::value_of(text)));
    if (entry[1] == 0) {
      n = static_cast<int16_t>(shown);
      print(std::to_string(n));
    } else if (function && text[0] == '?') {
      print("\n");
      print(texts::FUNCTION_TABLE);
      continue;
    } else if (function && (n < 1 || n > FUNCTION_COUNT)) {
      print(texts::INVALID_FUNCTION_MESSAGE);
      continue;
    }
    field = static_cast<int16_t>(function ? n - 1 : n);
    return Asked::ANSWERED;
  }
}

// The field's text in the form the console gives a line.
std::string PromptContext::line_form(const DirField& field) {
  const std::string_view text(field, std::strlen(field));
  return io_.line_is_utf8() ? platform::sjis::plain_utf8(text) : std::string(text);
}

Asked PromptContext::ask_line(const char* prompt, DirField& field, bool offering) {
  for (;;) {
    print_prompt(prompt, texts::TEXT_HINT);
    std::string line;
    const std::string start = offering ? line_form(field) : std::string();
    platform::console_in::LineRead got = platform::console_in::LineRead::END;
    if (io_.read_line_from) {
      got = io_.read_line_from(line, start, going_back_);
    } else if (io_.read_line(line)) {
      got = platform::console_in::LineRead::LINE;
      if (line.empty()) line = start;
    }
    if (got == platform::console_in::LineRead::BACK) return Asked::BACK;
    if (got == platform::console_in::LineRead::END) return Asked::ANSWERED;
    const std::optional<std::string> text = field_text(std::move(line));
    if (!text) continue;
    std::memset(field, 0, DIR_FIELD_SIZE);
    std::memcpy(field, text->data(), text->size());
    return Asked::ANSWERED;
  }
}

Asked PromptContext::ask_text(const char* prompt, DirField& field) {
  return ask_line(prompt, field, false);
}

Asked PromptContext::ask_text_offering(const char* prompt, DirField& field) {
  return ask_line(prompt, field, true);
}
