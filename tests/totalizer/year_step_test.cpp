// What each key does to the browser's position, without a terminal.
#include "totalizer/browser/year_step.h"

#include <gtest/gtest.h>

namespace {

// Runs step_year_view over a table of cases, each giving a position, the number of years and a
// key, with the position and action expected back. The function gets all its input as arguments,
// so no case depends on another and their order is free. Positions run from 0, the undated view,
// to year_count, the latest year.
struct StepCase {
  const char* what;
  int16_t position;
  int16_t year_count;
  KeyCode key;
  int16_t next;
  StepAction action;
};

constexpr KeyCode KEY_SHIFT_P = 'P';
constexpr KeyCode LEFT_KEY = 8;  // ← in the key table
constexpr KeyCode F1_KEY = 26;

// Moves stop at both ends: with three years, down from 3 stays 3 and up from 0 stays 0, still with
// SHOW. In the cases that end, export or swallow, the position comes back unchanged.
const StepCase STEP_CASES[] = {
    {"up from the latest year", 3, 3, KEY_UP, 2, StepAction::SHOW},
    {"up from the earliest year to the undated view", 1, 3, KEY_UP, 0, StepAction::SHOW},
    {"up at the undated view stays", 0, 3, KEY_UP, 0, StepAction::SHOW},
    {"down to the next year", 1, 3, KEY_DOWN, 2, StepAction::SHOW},
    {"down from the undated view to the earliest year", 0, 3, KEY_DOWN, 1, StepAction::SHOW},
    {"down at the latest year stays", 3, 3, KEY_DOWN, 3, StepAction::SHOW},
    {"no dated book: up stays undated", 0, 0, KEY_UP, 0, StepAction::SHOW},
    {"no dated book: down stays undated", 0, 0, KEY_DOWN, 0, StepAction::SHOW},
    {"RET ends", 2, 3, KEY_RETURN, 2, StepAction::END},
    {"ESC ends", 2, 3, ESC_KEY, 2, StepAction::END},
    {"q ends", 0, 3, KEY_Q, 0, StepAction::END},
    {"p exports the view on show", 2, 3, KEY_P, 2, StepAction::EXPORT},
    {"p at the undated view", 0, 3, KEY_P, 0, StepAction::EXPORT},
    {"upper-case P is another key", 2, 3, KEY_SHIFT_P, 2, StepAction::SWALLOW_KEY},
    {"upper-case Q is another key", 2, 3, 'Q', 2, StepAction::SWALLOW_KEY},
    {"a letter swallows the key after it", 2, 3, 'a', 2, StepAction::SWALLOW_KEY},
    {"left swallows the key after it", 2, 3, LEFT_KEY, 2, StepAction::SWALLOW_KEY},
    {"F1 swallows the key after it", 1, 3, F1_KEY, 1, StepAction::SWALLOW_KEY},
    {"a line feed from a pipe is down", 1, 3, '\n', 2, StepAction::SHOW},
};

TEST(YearStep, each_key_moves_ends_exports_or_swallows_the_next) {
  for (const StepCase& c : STEP_CASES) {
    SCOPED_TRACE(c.what);
    // The trace above names the case, since a failed comparison alone would show only two numbers.
    const YearStep step = step_year_view(c.position, c.year_count, c.key);
    EXPECT_EQ(step.position, c.next);
    EXPECT_EQ(step.action, c.action);
  }
}

}  // namespace
