// The year browser and the two renderings of one view: the table on the
// screen and the table file written by the p key.
#ifndef TOTALIZER_YEAR_VIEW_H_
#define TOTALIZER_YEAR_VIEW_H_

#include <cstdint>

// The twelve month values of the view on show; only the browser writes them.
struct MonthSlots {
  uint32_t month_amount[12];  // yen
  int16_t month_count[12];    // books
};
extern MonthSlots month_slots;

// Shows the latest year (or the undated view) and steps between views until
// RET, ESC or q. Returns with the last table left on the screen.
void browse_years();

// Clears the screen and draws the table of the view from month_slots.
void draw_year_table(int16_t undated, int16_t position);

// Writes the table of the view to "%d.tbl" or "unknown.tbl" in the current
// directory, replacing an older file of that name whole or not at all.
void export_year_table(int16_t undated, int16_t position);

#endif  // TOTALIZER_YEAR_VIEW_H_
