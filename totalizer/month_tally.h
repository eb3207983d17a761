// One cell of the month tally: what the table, each loading thread's tally
// of one file and the data modes hold for one calendar month.
#ifndef TOTALIZER_MONTH_TALLY_H_
#define TOTALIZER_MONTH_TALLY_H_

#include <cstdint>

// One month's books and yen. key is YYYYMM (date / 100); 0 marks the undated
// cell, whose count starts at 1 so that it is one above the undated books.
struct MonthTally {
  uint32_t key;     // month key, date taken unsigned and divided by 100
  uint32_t amount;  // sum of the prices in yen, wrapping modulo 2^32
  int16_t count;    // number of the month's records
};

#endif  // TOTALIZER_MONTH_TALLY_H_
