// The grand totals of a run, over every catalogue loaded: what the table's
// first box, its export and the data modes show.
#ifndef TOTALIZER_TALLY_TOTALS_H_
#define TOTALIZER_TALLY_TOTALS_H_

#include <cstdint>

// Grand total of books: the sum of the header record counts of every file
// (what the headers say, not the records read); wraps.
extern uint32_t records_total;

// Grand total of the prices read, each added as price_value; wraps.
extern uint32_t amount_total;

#endif  // TOTALIZER_TALLY_TOTALS_H_
