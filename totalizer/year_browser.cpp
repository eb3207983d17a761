// Placeholder until the real module lands.
#include "totalizer/year_view.h"

MonthSlots month_slots;
void browse_years() {}
void draw_year_table(int16_t, int16_t) {}
void export_year_table(int16_t, int16_t) {}
