// The catalogue file as the totalizer reads it: the header, and the record
// reader that turns the next 19 text lines into current_record.
#ifndef TOTALIZER_CATALOGUE_H_
#define TOTALIZER_CATALOGUE_H_

#include <cstdint>

// Grand total of the prices read, each added as unsigned 16-bit; wraps.
extern uint32_t amount_total;

#endif  // TOTALIZER_CATALOGUE_H_
