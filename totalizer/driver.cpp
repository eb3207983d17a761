// Placeholder until the real module lands.
#include "totalizer/driver.h"

int run_totalizer(int, char**) { return 0; }
