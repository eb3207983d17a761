// Placeholder until the real module lands.
#include "setup/driver.h"

int run_setup() { return 255; }
