// The whole life of one setup run: banner, questions, save, exit status.
#ifndef SETUP_DRIVER_H_
#define SETUP_DRIVER_H_

// Runs the programme; returns 0 after a saved run, or ends with 255.
int run_setup();

#endif  // SETUP_DRIVER_H_
