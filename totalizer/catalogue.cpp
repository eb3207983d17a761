// Placeholder until the real module lands.
#include "totalizer/catalogue.h"

uint32_t amount_total = 0;
