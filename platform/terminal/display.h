// Draws the one screen model of the program on the controlling terminal:
// only what changed since the last frame, in one write, before the program
// waits for a key. Without a controlling terminal nothing is drawn and the
// model alone is kept.
#ifndef PLATFORM_DISPLAY_H_
#define PLATFORM_DISPLAY_H_

#include <functional>
#include <optional>

#include "platform/terminal/screen.h"
#include "platform/text/sjis.h"

namespace platform::display {

// The program's screen model (the console operations write here).
Screen& screen();

// The environment setting TOVIX_AMBIGUOUS_WIDTH: "narrow" or "wide" in any
// mix of case. nullopt when it is unset or empty, and for any other value,
// about which the first call writes one warning line on standard error.
std::optional<sjis::AmbiguousWidth> width_setting();

// Starts full-screen drawing: picks the ambiguous width (width_setting(),
// else a probe of the terminal, else narrow) and hides the terminal's
// cursor. Idempotent. Nothing is drawn yet: the first present() draws the
// whole screen, and first scrolls the lines above the terminal's cursor up
// into its scrollback (from the cursor's line, rows - 1 line feeds), so
// what was on the terminal is kept and no blank screen comes before the
// first frame. The probe writes an ambiguous character at the start of the
// cursor's line, asks the terminal for its cursor
// (console_in::query_cursor_column, 300 ms at most) and blanks the two cells
// again; column 2 means narrow, 3 wide. It runs only on a UTF-8 terminal (the
// C/POSIX locale included), where the glyphs depend on it. The terminal's
// restore sequence is set to undo what drawing changes (cursor, auto-wrap,
// attributes; the synchronized update only while a frame is being written)
// and, after each frame, to put the cursor where end() puts it,
// so every way out (a signal, a stop) puts them back and leaves the cursor
// below the table. With TERM=dumb (no cursor addressing) nothing is drawn
// full-screen: each new content of the model is printed once as plain lines
// (render::plain_lines), and no sequence at all is written.
void begin();
bool active();
// The width in force: the one begin() picked; before that the environment
// setting, else narrow (nothing is probed).
sjis::AmbiguousWidth width();

// Whether the terminal cursor is shown at the model's cursor after each
// frame (the CRT BIOS cursor display). Off when begin() starts.
void set_cursor_visible(bool visible);

// Writes the changes since the last frame in one write (next to nothing when
// the model is unchanged). Does nothing before begin() or without a terminal.
// A terminal of another size than the last frame's is redrawn in full.
void present();

// Keeps drawing, which draws what is on show onto the screen model, to be
// run by bring_up_to_date: keys that come faster than frames (piped, or
// typed ahead) then cost only their own work, not a drawing each. A later
// call replaces a drawing not yet run.
void draw_later(std::function<void()> drawing);

// Runs the drawing that draw_later keeps, once; nothing when none is kept.
// The program calls it before a frame is presented and before it writes
// onto what is on show.
void bring_up_to_date();

// The next present() redraws every cell (after a resize or a resume).
void invalidate();

// Ends full-screen drawing: the last frame is brought up to date and stays,
// auto-wrap and the cursor are given back, and the cursor goes to the start
// of the model's cursor line when the model cursor stands in the window's
// left column (below a table ended "\n\r"), else to the start of the line
// below, so the shell prompt comes below what was drawn. A model line below
// the terminal's last row puts the prompt on a new last row. A warning about
// the width setting that went to a terminal is written there once more.
void end();

// Test seam: begin() with fd as the terminal (-1: none), a fixed size and
// width, no probe and no restore sequence.
void begin_for_test(int fd, int rows, int columns, sjis::AmbiguousWidth width);

}  // namespace platform::display

#endif  // PLATFORM_DISPLAY_H_
