// The year browser: which view is on show, its month values, and the keys
// that step between views, export the table or end the browser.
#include <string>

#include "platform/terminal/display.h"
#include "platform/text/sjis.h"
#include "totalizer/browser/console.h"
#include "totalizer/browser/year_step.h"
#include "totalizer/browser/year_view.h"
#include "totalizer/tally/tally.h"

namespace {

uint32_t month_part(const MonthTally& cell) { return cell.key % 100u; }

// The browser's own state: the view on show and what its exports gave.
struct BrowserState {
  int16_t position;            // 0 undated, 1..year_count the years
  std::string export_failure;  // of the last export, Shift-JIS; empty after a success
  bool some_export_failed = false;
};

// Hands the screen the table of the view: drawn when a frame is written
// or something is to be written over it.
void show(const IndexedTally& tally, int16_t undated, int16_t position) {
  platform::display::draw_later(
      [&tally, undated, position] { draw_year_table(tally, undated, position); });
}

void do_export(const IndexedTally& tally, BrowserState& state, int16_t undated) {
  const platform::Status result = export_year_table(tally, undated, state.position);
  // The reason comes in the locale's encoding; the console shows Shift-JIS.
  state.export_failure =
      result.ok() ? std::string() : platform::sjis::from_locale(result.message());
  if (!result.ok()) state.some_export_failed = true;
}

}  // namespace

MonthSlots month_slots_of(const IndexedTally& tally, int16_t position) {
  const TallyTable& table = tally.tally.table;
  MonthSlots slots{};
  if (position == 0) {
    // The undated view uses entry 0 only.
    slots.month_amount[0] = table[0].amount;
    slots.month_count[0] = table[0].count;
    return slots;
  }
  const YearIndex& years = tally.years;
  std::size_t cell = static_cast<std::size_t>(years.entries[static_cast<std::size_t>(position)]);
  const std::size_t end =
      position == years.year_count
          ? table.size()
          : static_cast<std::size_t>(years.entries[static_cast<std::size_t>(position) + 1]);
  for (uint32_t month = 1; month <= 12; ++month) {
    // A month part of 0 names no month: pass such a cell over, so that it
    // neither shows as January nor holds the walk up. Cells come in
    // ascending month order, so only month 0 can lie below the month sought.
    while (cell < end && month_part(table[cell]) < month) ++cell;
    if (cell < end && month_part(table[cell]) == month) {
      slots.month_amount[month - 1] = table[cell].amount;
      slots.month_count[month - 1] = table[cell].count;
      ++cell;
    }
  }
  // Cells with a month part above 12 match no month and are not shown.
  return slots;
}

bool browse_years(const IndexedTally& tally) {
  BrowserState state{tally.years.year_count, "", false};
  for (;;) {
    const int16_t undated = state.position == 0 ? 1 : 0;
    show(tally, undated, state.position);
    if (!state.export_failure.empty()) {
      report_export_failure(state.export_failure);
      state.export_failure.clear();
    }
    const YearStep step = step_year_view(state.position, tally.years.year_count, read_key());
    switch (step.action) {
      case StepAction::END:
        return state.some_export_failed;
      case StepAction::EXPORT:
        do_export(tally, state, undated);
        break;
      case StepAction::SWALLOW_KEY:
        read_key();
        break;
      case StepAction::SHOW:
        break;
    }
    state.position = step.position;
  }
}
