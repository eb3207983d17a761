// One cell of the month tally: what the table, each loading thread's tally
// of one file and the data modes hold for one calendar month.
#ifndef TOTALIZER_TALLY_MONTH_TALLY_H_
#define TOTALIZER_TALLY_MONTH_TALLY_H_

#include <cstddef>
#include <cstdint>

// One month's books and yen. key is YYYYMM (date / 100); 0 marks the undated
// cell, whose count starts at 1 so that it is one above the undated books.
struct MonthTally {
  uint32_t key;     // month key, date taken unsigned and divided by 100
  uint32_t amount;  // sum of the prices in yen, wrapping modulo 2^32
  int16_t count;    // number of the month's records
};

// The home slot of a month key in an open-addressing index of mask + 1
// slots (a power of two), as the program's tally and each file's tally
// index their months: keys within one stretch of 8192 (YYYYMM keys of some
// 80 years) go to slots of their own, in key order, so that the months met
// in a catalogue share few cache lines and never collide; the stretches
// themselves are scattered by a multiplicative hash.
inline std::size_t month_home_slot(uint32_t key, std::size_t mask) {
  return static_cast<std::size_t>((key + (key >> 13) * 2654435761u) & mask);
}

#endif  // TOTALIZER_TALLY_MONTH_TALLY_H_
