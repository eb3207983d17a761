#include "setup/driver.h"

int main() { return run_setup(); }
