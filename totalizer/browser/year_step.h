// What one key does to the year browser: a pure function of the view's
// position and the key, apart from the tally, the screen and the keyboard,
// so that every rule of the browser's keys can be read and tested in one
// place.
#ifndef TOTALIZER_BROWSER_YEAR_STEP_H_
#define TOTALIZER_BROWSER_YEAR_STEP_H_

#include <cstdint>

#include "totalizer/browser/console.h"

// What the browser does after a key, besides moving to the step's position.
enum class StepAction {
  SHOW,         // draw the view at the position (also when it is unchanged)
  EXPORT,       // write the table of the view on show, then draw it again
  SWALLOW_KEY,  // read one more key and drop it, whatever it is, then draw
  END,          // leave the browser; nothing is drawn again
};

struct YearStep {
  int16_t position;  // the view to show next: 0 undated, 1..year_count the years
  StepAction action;
};

// The step for key at position (0..year_count; REQUIRES: year_count >= 0):
//   ↓ (KEY_DOWN)  position + 1, at most year_count
//   ↑ (KEY_UP)    position - 1, at least 0 (below the earliest year lies the
//                 undated view)
//   RET, ESC, q   END
//   p             EXPORT, position kept
//   any other     SWALLOW_KEY, position kept: the DOS program read one more
//                 key after every key it did not know, so that an ESC right
//                 after such a key does not end the browser
YearStep step_year_view(int16_t position, int16_t year_count, KeyCode key);

#endif  // TOTALIZER_BROWSER_YEAR_STEP_H_
