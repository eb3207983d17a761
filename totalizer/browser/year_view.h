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

// The twelve month values of the view on show; only the browser writes them.
struct MonthSlots {
  uint32_t month_amount[12];  // yen
  int16_t month_count[12];    // books
};
extern MonthSlots month_slots;

// Shows the latest year (or the undated view) and steps between views until
// RET, ESC or q. Returns with the last table left on the screen.
void browse_years();

// Fills month_slots for the view at position (0: the undated view, entry 0
// only; 1..year_count: months 1 to 12 of that year, 0 and 0 for a month
// without a cell). Cells of the year whose month part is 0 or above 12 belong
// to no month and are passed over.
// REQUIRES: the tally is sorted and indexed; 0 <= position <= year_count.
void fill_month_slots(int16_t position);

// Clears the screen and draws the table of the view from month_slots.
void draw_year_table(int16_t undated, int16_t position);

// The browser's draw_year_table: keeps the view for
// bring_year_table_up_to_date and leaves the screen model as it is, so that
// a key costs only its own work until a frame is written (without a
// terminal, never) or a table exported.
void show_year_table(int16_t undated, int16_t position);

// Draws the view that show_year_table last kept aside, if any: before a
// frame is written, before the screen is given back, and for an export
// and its notice. REQUIRES: month_slots as they were for it.
void bring_year_table_up_to_date();

// Writes the table of the view to "%d.tbl" or "unknown.tbl" in the current
// directory, replacing an older file of that name whole or not at all. A
// failure leaves the old file as it was and is kept for
// report_export_failure; the screen is not touched.
void export_year_table(int16_t undated, int16_t position);

// After a failed export: rings the bell and writes what went wrong on the
// line below the table (line 24), where the next drawing clears it, and on
// standard error when that is not a terminal. Does nothing after a success.
void report_export_failure();

// True once an export of this run has failed (the run then ends with 255).
bool any_export_failed();

// ---- The table as data ----

// Everything one table shows, worked out from month_slots, the grand totals
// and the year index.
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

// The view at position from the program's state (month_slots as filled for it).
YearTableView year_table_view(int16_t undated, int16_t position);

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
