// The display: the screen model, its last frame on the terminal, and the
// choice of glyph width.
#include "platform/display.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/charset.h"
#include "platform/console_in.h"
#include "platform/screen_render.h"
#include "platform/terminal.h"

namespace platform::display {
namespace {

constexpr const char* kWidthVariable = "TOVIX_AMBIGUOUS_WIDTH";
constexpr int kProbeTimeoutMs = 300;
// Ends a frame cut short, normal attribute, auto-wrap on, cursor shown.
constexpr std::string_view kRestore = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h";
// U+250F, an East Asian ambiguous box character, for the width probe.
constexpr std::string_view kProbeGlyph = "\xe2\x94\x8f";

struct State {
  bool active = false;
  std::optional<sjis::AmbiguousWidth> width;  // decided by begin()
  bool cursor_visible = false;
  int fd = -1;
  bool fixed_size = false;  // test seam: rows and columns below, not the terminal's
  int rows = Screen::lines, columns = Screen::columns;
  render::Frame frame;
  int bells_rung = 0;  // bells of the model already sounded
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
  terminal::write_all(STDERR_FILENO, std::string(kWidthVariable) + "=" + shown +
                                         ": neither narrow nor wide; not used\n");
}

sjis::AmbiguousWidth probe_width(int fd) {
  std::string probe = "\x1b[2;1H";
  probe += kProbeGlyph;
  if (!terminal::write_all(fd, probe)) return sjis::AmbiguousWidth::narrow;
  std::optional<int> column = console_in::query_cursor_column(kProbeTimeoutMs);
  terminal::write_all(fd, "\x1b[2;1H  \x1b[2;1H");
  return column == 3 ? sjis::AmbiguousWidth::wide : sjis::AmbiguousWidth::narrow;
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

}  // namespace

std::optional<sjis::AmbiguousWidth> width_setting() {
  const char* value = std::getenv(kWidthVariable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  if (strcasecmp(value, "narrow") == 0) return sjis::AmbiguousWidth::narrow;
  if (strcasecmp(value, "wide") == 0) return sjis::AmbiguousWidth::wide;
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
  terminal::set_restore_sequence(kRestore);
  terminal::write_all(s.fd, "\x1b[?25l");
  std::optional<sjis::AmbiguousWidth> chosen = width_setting();
  if (!chosen && charset::terminal_kind() == charset::Kind::utf8) chosen = probe_width(s.fd);
  s.width = chosen.value_or(sjis::AmbiguousWidth::narrow);
  present();  // the first frame clears the terminal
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
  return width_setting().value_or(sjis::AmbiguousWidth::narrow);
}

void set_cursor_visible(bool visible) { state().cursor_visible = visible; }

void present() {
  State& s = state();
  if (!s.active || s.fd < 0) return;
  std::string bytes = render::render(screen(), current_view(s), s.frame);
  // A bell written to the model since the last frame rings once.
  if (screen().bells() != s.bells_rung) {
    s.bells_rung = screen().bells();
    bytes += '\a';
  }
  if (!bytes.empty()) terminal::write_all(s.fd, bytes);
}

void invalidate() { state().frame.valid = false; }

void end() {
  State& s = state();
  if (!s.active) return;
  present();
  if (s.fd >= 0) {
    const Screen& model = screen();
    render::View view = current_view(s);
    int line = model.cursor_line() + (model.cursor_column() == model.window_left() ? 0 : 1);
    std::string out = "\x1b[0m\x1b[?7h";
    if (line <= view.rows) {
      out += "\x1b[" + std::to_string(line) + "H";
    } else {
      out += "\x1b[" + std::to_string(view.rows) + "H\n";  // scrolls to a fresh last row
    }
    out += "\x1b[?25h";
    terminal::write_all(s.fd, out);
  }
  s.active = false;
  s.frame.valid = false;
}

}  // namespace platform::display
