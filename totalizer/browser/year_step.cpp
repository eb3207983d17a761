/*
 * Turns a key into a position and an action without keeping state; browse_years carries out the
 * action, then stores the position unless it ends.
 */
#include "totalizer/browser/year_step.h"

YearStep step_year_view(int16_t position, int16_t year_count, KeyCode key) {
  switch (key) {
    case KEY_DOWN:
      // Holding at year_count keeps month_slots_of from indexing past the last year's entry.
      return {position < year_count ? static_cast<int16_t>(position + 1) : position,
              StepAction::SHOW};
    case KEY_UP:
      return {position > 0 ? static_cast<int16_t>(position - 1) : position, StepAction::SHOW};
    case KEY_RETURN:
    case ESC_KEY:
    case KEY_Q:
      return {position, StepAction::END};
    case KEY_P:
      return {position, StepAction::EXPORT};
    default:
      return {position, StepAction::SWALLOW_KEY};
  }
}
