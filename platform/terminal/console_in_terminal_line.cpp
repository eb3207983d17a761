#include "platform/terminal/console_in_terminal_line.h"

#include <csignal>
#include <cwchar>

#include "platform/process/keyboard_break.h"
#include "platform/process/write_all.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/console_in.h"
#include "platform/terminal/console_in_wait.h"
#include "platform/terminal/console_out.h"
#include "platform/terminal/line_editor.h"
#include "platform/terminal/terminal.h"
#include "platform/text/sjis.h"

namespace platform::console_in {
namespace {

// A line read from a terminal's keys, and a Shift-JIS lead byte from a
// terminal that does not send UTF-8, waiting for the byte after it.
struct TerminalLine {
  line_editor::Line line{LINE_LIMIT};
  std::string lead;
  bool up_ends = false;  // ↑ ends the read (LineEnd::BACK)
};

// The echo goes out in the terminal's own set (typed text is UTF-8 here
// unless the terminal is a Shift-JIS one).
void echo_on_tty(const Input& input, std::string_view bytes) {
  if (input.real_tty && !bytes.empty()) {
    write_all(terminal::tty_fd(), charset::utf8_to_terminal(bytes));
    terminal::set_line_open(bytes.back() != '\n');
    if (bytes.back() == '\n') console_out::note_line_start();
  }
}

// Columns of a character that Shift-JIS cannot hold, as the terminal shows it.
int unicode_columns(std::string_view utf8) {
  std::mbstate_t state{};
  wchar_t wide = 0;
  size_t n = std::mbrtowc(&wide, utf8.data(), utf8.size(), &state);
  if (n == 0 || n > utf8.size()) return 1;
  return ::wcwidth(wide) == 2 ? 2 : 1;
}

// The seam where a terminal's key becomes a character of a typed line: its
// bytes as the terminal sent them and the columns it takes. A key that is no
// text (a control byte, a special key, half a character) gives no bytes.
line_editor::Character typed_character(const Input& input, const Key& key, std::string& lead) {
  if (key.special || key.typed.empty()) return {};
  auto first = static_cast<uint8_t>(key.typed[0]);
  if (first < 0x20 || first == 0x7F) return {};
  if (input.utf8) {
    if (key.bytes.size() == 2) {
      return {key.typed, sjis::cells_of(static_cast<uint8_t>(key.bytes[0]),
                                        static_cast<uint8_t>(key.bytes[1]))};
    }
    return {key.typed, key.bytes.empty() ? unicode_columns(key.typed) : 1};
  }
  // The terminal sends Shift-JIS: a double-byte character comes as two keys.
  if (!lead.empty()) {
    std::string pair = lead;
    lead.clear();
    if (sjis::is_trail_byte(first)) {
      pair += key.typed;
      return {pair, sjis::cells_of(static_cast<uint8_t>(pair[0]), first)};
    }
  }
  if (sjis::is_lead_byte(first)) {
    lead = key.typed;
    return {};
  }
  return {key.typed, 1};
}

// After a stop, the question is shown again (by the resume handler) and the
// line typed so far after it.
void resume_line(Input& input, TerminalLine& read) {
  if (!handle_signal_flags(input)) return;
  read.line.set_layout(console_out::terminal_column(), terminal::size().columns);
  echo_on_tty(input, read.line.text());
}

// The editing keys of a line, and the signal keys where a raw read queued
// them as bytes; every other key that is no text is dropped.
LineEnd apply_line_key(Input& input, TerminalLine& read, const Key& key) {
  if (key.special) {
    if (key.scan_code == keys::key_data(keys::Pc98Key::BS).scan_code) {
      echo_on_tty(input, read.line.erase_last());
    }
    if (read.up_ends && key.scan_code == keys::key_data(keys::Pc98Key::UP).scan_code) {
      echo_on_tty(input, "\r\n");
      return LineEnd::BACK;
    }
    return LineEnd::OPEN;
  }
  if (key.typed.size() == 1) {
    switch (key.typed[0]) {
      case '\r':
      case '\n':
        echo_on_tty(input, "\r\n");
        return LineEnd::LINE;
      case 0x15:  // Ctrl-U
        echo_on_tty(input, read.line.erase_all());
        return LineEnd::OPEN;
      case 0x04:  // Ctrl-D: the end of the input on an empty line
        if (!read.line.empty()) return LineEnd::OPEN;
        echo_on_tty(input, "\r\n");
        return LineEnd::NO_LINE;
      case 0x03:  // Ctrl-C, Ctrl-\ and Ctrl-Z as the terminal's keys would act
      case 0x1c:
        if (!input.real_tty) break;
        echo_on_tty(input, "\r\n");
        raise(key.typed[0] == 0x03 ? SIGINT : SIGQUIT);
        keyboard_break::end_run_if_pending();
        return LineEnd::OPEN;
      case 0x1a:
        if (!input.real_tty) break;
        terminal::suspend();
        resume_line(input, read);
        return LineEnd::OPEN;
      default:
        break;
    }
  }
  echo_on_tty(input, read.line.append(typed_character(input, key, read.lead)));
  return LineEnd::OPEN;
}

LineEnd edit_from_queue(Input& input, TerminalLine& read) {
  while (!input.keys.empty()) {
    Key key = std::move(input.keys.front());
    input.keys.pop_front();
    if (key.taken > 0) continue;  // half read already by raw reads
    LineEnd end = apply_line_key(input, read, key);
    if (end != LineEnd::OPEN) return end;
  }
  return LineEnd::OPEN;
}

// The start of a line: its bytes taken as if typed, in the terminal's form.
void start_line(const Input& input, TerminalLine& read, std::string_view start) {
  Input typed;
  typed.utf8 = input.utf8;
  for (std::string_view rest = start; !rest.empty();) {
    keys::Decoded d = keys::decode(rest, {.utf8 = input.utf8, .final = true});
    if (d.length == 0) break;
    add_decoded(typed, d, rest.substr(0, d.length));
    rest.remove_prefix(d.length);
  }
  for (const Key& key : typed.keys) read.line.append(typed_character(input, key, read.lead));
  echo_on_tty(input, read.line.text());
}

}  // namespace

// A whole line from a terminal, edited here: the terminal holds the keys
// without echo or line editing, its signal keys on (Ctrl-C a break, Ctrl-Z a
// stop, as the terminal's own line input had them).
// The line starts out holding start; with up_ends ↑ ends it as BACK.
LineEnd line_from_terminal(Input& input, std::string& line, std::string_view start, bool up_ends) {
  bool was_raw = terminal::in_raw();
  if (was_raw) terminal::leave_raw();
  bool held = terminal::keys_held();
  if (!held) terminal::set_keys_held(true);
  TerminalLine read;
  read.up_ends = up_ends;
  // The echo starts where the question left the cursor; the editor follows
  // the terminal's wrap from there.
  if (input.real_tty)
    read.line.set_layout(console_out::terminal_column(), terminal::size().columns);
  start_line(input, read, start);
  LineEnd end = LineEnd::OPEN;
  for (;;) {
    if (keyboard_break::pending()) sleep_for_line(input.fd, 0, input.real_tty);
    resume_line(input, read);
    take_in(input);
    end = edit_from_queue(input, read);
    if (end != LineEnd::OPEN || ended_and_empty(input)) break;
    if (input.keys.empty()) {
      sleep_for_line(input.fd, input.pending.empty() ? -1 : ms_until_stale(input), input.real_tty);
    }
  }
  if (!held) terminal::set_keys_held(false);
  if (was_raw) terminal::enter_raw();
  line = end == LineEnd::BACK ? std::string() : read.line.text();
  if (end == LineEnd::OPEN) end = line.empty() ? LineEnd::NO_LINE : LineEnd::LINE;
  return end;
}

}  // namespace platform::console_in
