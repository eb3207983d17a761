// One cell of the month tally, and what a price adds to it: what the table,
// each file's tally and the data modes hold for one calendar month.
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

// What a price adds to a sum (amount_total, a month's amount): the price as
// an unsigned 16-bit number, or 0 for NO_PRICE (the bit pattern of -1, read
// from "-1" and equally from "65535").
constexpr int16_t NO_PRICE = -1;
constexpr uint32_t price_value(int16_t price) {
  return price == NO_PRICE ? 0u : static_cast<uint16_t>(price);
}

// The month key of a record's date: the date taken unsigned, over 100.
constexpr uint32_t month_key(int32_t date) { return static_cast<uint32_t>(date) / 100u; }

#endif  // TOTALIZER_TALLY_MONTH_TALLY_H_
