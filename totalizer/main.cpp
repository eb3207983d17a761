#include "totalizer/driver.h"

int main(int argc, char** argv) { return run_totalizer(argc, argv); }
