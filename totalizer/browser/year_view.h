// The year browser and the two renderings of one view: the table on the
// screen and the table file written by the p key. A view is one calendar
// year of the tally (a year_index position from 1 to year_count) or the
// undated books (position 0). The table's lines are computed as Shift-JIS
// strings by the pure functions below; drawing and exporting only print them.
#ifndef TOTALIZER_BROWSER_YEAR_VIEW_H_
#define TOTALIZER_BROWSER_YEAR_VIEW_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/status.h"
#include "totalizer/tally/tally.h"

// The twelve month values of one view.
struct MonthSlots {
  uint32_t month_amount[12];  // yen
  int16_t month_count[12];    // books
};

// Shows the latest year (or the undated view) and steps between views until
// RET, ESC or q, exporting the table on show at p. Returns with the last
// table kept for the screen (display::draw_later); true when an export of
// the run failed (the run then ends with 255).
// REQUIRES: prepare_screen has run.
bool browse_years(const IndexedTally& tally);

// The month values of the view at position (0: the undated view, entry 0
// only, the others 0; 1..year_count: months 1 to 12 of that year, 0 and 0
// for a month without a cell). Cells of the year whose month part is 0 or
// above 12 belong to no month and are passed over.
// REQUIRES: 0 <= position <= tally.years.year_count.
MonthSlots month_slots_of(const IndexedTally& tally, int16_t position);

// Clears the screen and draws the table of the view on it.
void draw_year_table(const IndexedTally& tally, int16_t undated, int16_t position);

// Writes the table of the view to "%d.tbl" or "unknown.tbl" in the current
// directory, replacing an older file of that name whole or not at all. A
// failure leaves the old file as it was and is returned ("name: reason", in
// the locale's encoding); the screen is not touched.
platform::Status export_year_table(const IndexedTally& tally, int16_t undated, int16_t position);

// After a failed export: rings the bell and writes failure (Shift-JIS) on
// the line below the table (line 24), where the next drawing clears it, and
// on standard error when that is not a terminal. The table kept for the
// screen (display::draw_later) is drawn first, so that the notice stands
// below it.
void report_export_failure(const std::string& failure);

// ---- The table as data ----

// Everything one table shows, worked out from the tally, its grand totals
// and its year index.
struct YearTableView {
  bool undated;        // the undated view: dashed month rows, no bars
  bool has_years;      // year_count >= 1; else line 3 shows no years
  int16_t first_year;  // year of year_index entry 1
  int16_t last_year;   // year of year_index entry year_count
  int16_t shown_year;  // year of year_index entry position
  uint32_t records_total;
  uint32_t amount_total;
  int32_t total_count;    // year: sum of the 12 counts; undated: count 0 less 1
  uint32_t total_amount;  // year: sum of the 12 amounts (wraps); undated: amount 0
  MonthSlots slots;
};

// The view at position (REQUIRES: as month_slots_of).
YearTableView year_table_view(const IndexedTally& tally, int16_t undated, int16_t position);

// Filled cells of a 16-cell ratio bar: the integer part of 16 * value / total.
// 0 when total is 0 (no ratio) or value is not positive; at most 16 (a value
// above its total, possible only when a sum has wrapped, fills the bar).
int bar_cells(int64_t value, uint32_t total);

// The 16 bar cells: bar_cells(value, total) times "*", then blanks.
std::string bar_text(int64_t value, uint32_t total);

// Lines 1 to 22 of the table, each ending line_end ("\n\r" on the screen,
// "\n" in the file), in Shift-JIS.
std::vector<std::string> year_table_lines(const YearTableView& view, std::string_view line_end);

// Line 23, the key help shown below the table on the screen only.
std::string key_help_line(std::string_view line_end);

// "%d.tbl" with the shown year, or "unknown.tbl" for the undated view.
std::string year_table_file_name(const YearTableView& view);

// The export file's bytes: the 22 lines with every line ending CR LF.
std::string year_table_file_image(const YearTableView& view);

#endif  // TOTALIZER_BROWSER_YEAR_VIEW_H_
