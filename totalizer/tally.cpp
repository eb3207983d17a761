// Placeholder until the real module lands.
#include "totalizer/tally.h"

// The functions below leave the table null and both counts at 0; whoever calls them gets fixed
// results whatever the arguments.
MonthTally* TallyTable = nullptr;
int16_t tally_count = 0;
int16_t YearIndex[YEAR_INDEX_SIZE];
int16_t year_count = 0;
int16_t reset_tally() { return 0; }
int16_t tally_records(int16_t) { return tally_count; }
int16_t add_to_tally(int16_t, uint32_t) { return -1; }
int compare_tallies(const void*, const void*) { return 0; }
void sort_tallies() {}
void build_year_index(int16_t) {}
