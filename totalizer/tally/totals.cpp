/*
 * Defines the run's two grand totals, which start at zero.
 */
#include "totalizer/tally/totals.h"

uint32_t records_total = 0;
uint32_t amount_total = 0;
