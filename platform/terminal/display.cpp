// The display: the screen model, its last frame on the terminal, and the
// choice of glyph width.
#include "platform/terminal/display.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/process/write_all.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/console_in.h"
#include "platform/terminal/screen_render.h"
#include "platform/terminal/terminal.h"

namespace platform::display {
namespace {

constexpr const char* WIDTH_VARIABLE = "TOVIX_AMBIGUOUS_WIDTH";
constexpr int PROBE_TIMEOUT_MS = 300;
// Ends a frame cut short, normal attribute, auto-wrap on; then the cursor
// goes below what was drawn (while drawing) and is shown.
constexpr std::string_view RESTORE_START = "\x1b[?2026l\x1b[0m\x1b[?7h";
constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
// U+250F, an East Asian ambiguous box character, for the width probe.
constexpr std::string_view PROBE_GLYPH = "\xe2\x94\x8f";

struct State {
  bool active = false;
  std::optional<sjis::AmbiguousWidth> width;  // decided by begin()
  bool cursor_visible = false;
  int fd = -1;
  bool fixed_size = false;  // test seam: rows and columns below, not the terminal's
  int rows = Screen::LINES, columns = Screen::COLUMNS;
  render::Frame frame;
  int bells_rung = 0;  // bells of the model already sounded
  std::string restore;  // the terminal's restore sequence as last set
  bool plain = false;   // a terminal without cursor addressing: plain lines
  std::string printed;  // the plain lines last printed
};

State& state() {
  static State s;
  return s;
}

// Written straight to the stream, in ASCII with the value as it came: the
// setting is read while the console output converts text.
void warn_about_width_setting(const char* value) {
  static bool warned = false;
  if (warned) return;
  warned = true;
  std::string shown = value;
  if (isatty(STDERR_FILENO) == 1) shown = charset::mask_controls(shown);
  write_all(STDERR_FILENO, std::string(WIDTH_VARIABLE) + "=" + shown +
                                         ": neither narrow nor wide; not used\n");
}

sjis::AmbiguousWidth probe_width(int fd) {
  std::string probe = "\x1b[2;1H";
  probe += PROBE_GLYPH;
  if (!write_all(fd, probe)) return sjis::AmbiguousWidth::NARROW;
  std::optional<int> column = console_in::query_cursor_column(PROBE_TIMEOUT_MS);
  write_all(fd, "\x1b[2;1H  \x1b[2;1H");
  return column == 3 ? sjis::AmbiguousWidth::WIDE : sjis::AmbiguousWidth::NARROW;
}

render::View current_view(const State& s) {
  render::View view;
  if (s.fixed_size) {
    view.rows = s.rows, view.columns = s.columns;
  } else {
    terminal::Size size = terminal::size();
    view.rows = size.rows, view.columns = size.columns;
  }
  view.width = width();
  view.charset = charset::terminal_kind();
  view.cursor_visible = s.cursor_visible;
  return view;
}

// The cursor move to where the shell's prompt belongs when drawing ends: the
// start of the model's cursor line when the model cursor stands in the
// window's left column (below a table ended "\n\r"), else the start of the
// line below; a line below the terminal's last row is a new last row.
std::string position_below(const Screen& model, const render::View& view) {
  int line = model.cursor_line() + (model.cursor_column() == model.window_left() ? 0 : 1);
  if (line <= view.rows) return "\x1b[" + std::to_string(line) + "H";
  return "\x1b[" + std::to_string(view.rows) + "H\n";  // scrolls to a fresh last row
}

// TERM=dumb (an editor's shell buffer, a plain log): no cursor addressing.
bool terminal_is_dumb() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

// On a terminal without cursor addressing each new screen content is printed
// once as plain lines, below what came before.
void print_plain(State& s) {
  std::string text = render::plain_lines(screen(), current_view(s));
  if (text == s.printed) return;
  s.printed = text;
  write_all(s.fd, text);
}

// Every way out (a signal, a stop, an exit) leaves the cursor below what was
// drawn, as the normal end does.
void set_restore(State& s, std::string bytes) {
  if (bytes == s.restore) return;
  s.restore = std::move(bytes);
  terminal::set_restore_sequence(s.restore);
}

}  // namespace

std::optional<sjis::AmbiguousWidth> width_setting() {
  const char* value = std::getenv(WIDTH_VARIABLE);
  if (value == nullptr || *value == '\0') return std::nullopt;
  if (strcasecmp(value, "narrow") == 0) return sjis::AmbiguousWidth::NARROW;
  if (strcasecmp(value, "wide") == 0) return sjis::AmbiguousWidth::WIDE;
  warn_about_width_setting(value);
  return std::nullopt;
}

Screen& screen() {
  static Screen model;
  return model;
}

void begin() {
  State& s = state();
  if (s.active) return;
  s.active = true;
  s.fixed_size = false;
  s.cursor_visible = false;
  s.frame.valid = false;
  s.fd = terminal::tty_fd();
  if (s.fd < 0) return;
  s.plain = terminal_is_dumb();
  s.printed.clear();
  if (s.plain) {
    s.width = width_setting().value_or(sjis::AmbiguousWidth::NARROW);
    return;  // nothing is drawn until there is something to print
  }
  set_restore(s, std::string(RESTORE_START) + std::string(SHOW_CURSOR));
  write_all(s.fd, "\x1b[?25l");
  std::optional<sjis::AmbiguousWidth> chosen = width_setting();
  if (!chosen && charset::terminal_kind() == charset::Kind::UTF8) chosen = probe_width(s.fd);
  s.width = chosen.value_or(sjis::AmbiguousWidth::NARROW);
  present();  // the first frame draws the whole screen
}

void begin_for_test(int fd, int rows, int columns, sjis::AmbiguousWidth width) {
  State& s = state();
  s = State{};
  s.active = true;
  s.fd = fd;
  s.fixed_size = true;
  s.rows = rows, s.columns = columns;
  s.width = width;
}

bool active() { return state().active; }

sjis::AmbiguousWidth width() {
  const State& s = state();
  if (s.width) return *s.width;
  return width_setting().value_or(sjis::AmbiguousWidth::NARROW);
}

void set_cursor_visible(bool visible) { state().cursor_visible = visible; }

void present() {
  State& s = state();
  if (!s.active || s.fd < 0) return;
  if (s.plain) {
    print_plain(s);
    if (screen().bells() != s.bells_rung) {
      s.bells_rung = screen().bells();
      write_all(s.fd, "\a");
    }
    return;
  }
  std::string bytes = render::render(screen(), current_view(s), s.frame);
  // A bell written to the model since the last frame rings once.
  if (screen().bells() != s.bells_rung) {
    s.bells_rung = screen().bells();
    bytes += '\a';
  }
  if (!bytes.empty()) write_all(s.fd, bytes);
  set_restore(s, std::string(RESTORE_START) + position_below(screen(), current_view(s)) +
                     std::string(SHOW_CURSOR));
}

void invalidate() { state().frame.valid = false; }

void end() {
  State& s = state();
  if (!s.active) return;
  present();
  if (s.fd >= 0 && !s.plain) {
    std::string out = "\x1b[0m\x1b[?7h" + position_below(screen(), current_view(s)) + "\x1b[?25h";
    write_all(s.fd, out);
    // The cursor is below the table now; what comes later is the shell's.
    set_restore(s, std::string(RESTORE_START) + std::string(SHOW_CURSOR));
  }
  s.active = false;
  s.frame.valid = false;
}

}  // namespace platform::display
