// Draws the one screen model of the program on the controlling terminal:
// only what changed since the last frame, in one write, before the program
// waits for a key. Without a controlling terminal nothing is drawn and the
// model alone is kept.
#ifndef PLATFORM_DISPLAY_H_
#define PLATFORM_DISPLAY_H_

#include "platform/screen.h"
#include "platform/sjis.h"

namespace platform::display {

// The program's screen model (the console operations write here).
Screen& screen();

// Starts full-screen drawing: picks the ambiguous width (the environment
// setting TOVIX_AMBIGUOUS_WIDTH=narrow|wide, else a probe of the terminal,
// else narrow), clears the terminal and hides its cursor. Idempotent.
void begin();
bool active();
sjis::AmbiguousWidth width();

// Writes the changes since the last frame in one write (next to nothing when
// the model is unchanged). Does nothing before begin() or without a terminal.
void present();

// The next present() redraws every cell (after a resize or a resume).
void invalidate();

// Ends full-screen drawing: the last frame stays, the cursor is shown again
// on the line below the model's cursor line, so the shell prompt comes below.
void end();

}  // namespace platform::display

#endif  // PLATFORM_DISPLAY_H_
