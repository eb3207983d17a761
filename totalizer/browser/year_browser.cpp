// The year browser: which view is on show, its month values, and the keys
// that step between views, export the table or end the browser.
#include "totalizer/browser/console.h"
#include "totalizer/browser/year_step.h"
#include "totalizer/browser/year_view.h"
#include "totalizer/tally/tally.h"

MonthSlots month_slots;

namespace {

uint32_t month_part(const MonthTally& cell) { return cell.key % 100u; }

}  // namespace

void fill_month_slots(int16_t position) {
  if (position == 0) {
    // The undated view uses entry 0 only; the others keep what they held.
    month_slots.month_amount[0] = tally_table[0].amount;
    month_slots.month_count[0] = tally_table[0].count;
    return;
  }
  int cell = year_index[position];
  int end = position == year_count ? tally_count : year_index[position + 1];
  for (uint32_t month = 1; month <= 12; ++month) {
    // A month part of 0 names no month: pass such a cell over, so that it
    // neither shows as January nor holds the walk up. Cells come in
    // ascending month order, so only month 0 can lie below the month sought.
    while (cell < end && month_part(tally_table[cell]) < month) ++cell;
    if (cell < end && month_part(tally_table[cell]) == month) {
      month_slots.month_amount[month - 1] = tally_table[cell].amount;
      month_slots.month_count[month - 1] = tally_table[cell].count;
      ++cell;
    } else {
      month_slots.month_amount[month - 1] = 0;
      month_slots.month_count[month - 1] = 0;
    }
  }
  // Cells with a month part above 12 match no month and are not shown.
}

void browse_years() {
  int16_t position = year_count;
  month_slots = MonthSlots{};
  for (;;) {
    int16_t undated = position == 0 ? 1 : 0;
    fill_month_slots(position);
    show_year_table(undated, position);
    report_export_failure();
    const YearStep step = step_year_view(position, year_count, read_key());
    switch (step.action) {
      case StepAction::END:
        return;
      case StepAction::EXPORT:
        export_year_table(undated, position);
        break;
      case StepAction::SWALLOW_KEY:
        read_key();
        break;
      case StepAction::SHOW:
        break;
    }
    position = step.position;
  }
}
