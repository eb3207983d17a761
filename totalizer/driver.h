// The whole life of one tqvtotal run: title, loading, display, exit status.
#ifndef TOTALIZER_DRIVER_H_
#define TOTALIZER_DRIVER_H_

#include <cstdint>

// Grand total of books: the sum of the header record counts of every file.
extern uint32_t records_total;

// Runs the program; returns 0 after the browser, or ends through fail (255).
int run_totalizer(int argc, char** argv);

#endif  // TOTALIZER_DRIVER_H_
