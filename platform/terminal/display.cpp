// The display: the screen model, its last frame on the terminal, and the
// choice of glyph width.
#include "platform/terminal/display.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/process/write_all.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/console_in.h"
#include "platform/terminal/screen_render.h"
#include "platform/terminal/terminal.h"

namespace platform::display {
namespace {

constexpr const char* WIDTH_VARIABLE = "TOVIX_AMBIGUOUS_WIDTH";
constexpr int PROBE_TIMEOUT_MS = 300;
// Normal attribute, auto-wrap on; then the cursor goes below what was drawn
// (while drawing) and is shown. While a frame is being written the restore
// first ends its synchronized update, and only then.
constexpr std::string_view RESTORE_START = "\x1b[0m\x1b[?7h";
constexpr std::string_view BEGIN_UPDATE = "\x1b[?2026h";
constexpr std::string_view END_UPDATE = "\x1b[?2026l";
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
  int bells_rung = 0;   // bells of the model already sounded
  std::string restore;  // the terminal's restore sequence as last set
  bool plain = false;   // a terminal without cursor addressing: plain lines
  std::string printed;  // the plain lines last printed
  // Line feeds that scroll the lines in use above the cursor into the
  // terminal's scrollback; they go out with the first frame.
  std::string scroll_up;
  bool width_warned = false;      // the width setting's warning was written
  std::function<void()> drawing;  // kept by draw_later, not yet run
};

State& state() {
  static State s;
  return s;
}

// Written straight to the stream, in ASCII with the value as it came: the
// setting is read while the console output converts text.
std::string width_warning(const char* value) {
  std::string shown = value;
  if (isatty(STDERR_FILENO) == 1) shown = charset::mask_outside_text(shown);
  return std::string(WIDTH_VARIABLE) + "=" + shown + ": neither narrow nor wide; not used\n";
}

void warn_about_width_setting(const char* value) {
  static bool warned = false;
  if (warned) return;
  warned = true;
  state().width_warned = true;
  write_all(STDERR_FILENO, width_warning(value));
}

// On the cursor's own line, at its start: the lines above stay as they are
// for the scrollback, and the first frame draws over this one.
sjis::AmbiguousWidth probe_width(int fd) {
  std::string probe = "\r";
  probe += PROBE_GLYPH;
  if (!write_all(fd, probe)) return sjis::AmbiguousWidth::NARROW;
  std::optional<int> column = console_in::query_cursor_column(PROBE_TIMEOUT_MS);
  write_all(fd, "\r  \r");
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
  // From the cursor's line, rows - 1 line feeds scroll up exactly the lines
  // above it, so they stay in the scrollback and the frame draws over a
  // screen of its own. The first frame (the first wait for a key: no blank
  // screen is shown before what the program draws) takes them in.
  s.scroll_up.assign(static_cast<size_t>(std::max(terminal::size().rows - 1, 0)), '\n');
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
  const bool opens_update = bytes.starts_with(BEGIN_UPDATE);
  if (opens_update && !s.scroll_up.empty()) {
    bytes.insert(BEGIN_UPDATE.size(), s.scroll_up);
    s.scroll_up.clear();
  }
  // A bell written to the model since the last frame rings once.
  if (screen().bells() != s.bells_rung) {
    s.bells_rung = screen().bells();
    bytes += '\a';
  }
  const std::string after = std::string(RESTORE_START) + position_below(screen(), current_view(s)) +
                            std::string(SHOW_CURSOR);
  if (opens_update) set_restore(s, std::string(END_UPDATE) + after);
  if (!bytes.empty()) write_all(s.fd, bytes);
  set_restore(s, after);
}

void draw_later(std::function<void()> drawing) { state().drawing = std::move(drawing); }

void bring_up_to_date() {
  State& s = state();
  if (!s.drawing) return;
  // Taken out first: the drawing may keep another one.
  std::function<void()> drawing = std::move(s.drawing);
  s.drawing = nullptr;
  drawing();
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
  s.scroll_up.clear();
  // The warning about the width setting went out before the table drew over
  // it: once more below the table, where it can be read.
  if (s.width_warned && s.fd >= 0 && !s.plain && isatty(STDERR_FILENO) == 1) {
    write_all(STDERR_FILENO, width_warning(std::getenv(WIDTH_VARIABLE)));
  }
}

}  // namespace platform::display
