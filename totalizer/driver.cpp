// Placeholder until the real module lands.
#include "totalizer/driver.h"

uint32_t records_total = 0;
int run_totalizer(int, char**) { return 0; }
