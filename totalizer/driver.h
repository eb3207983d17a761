// The whole life of one tqvtotal run with the year browser: title, loading,
// display, exit status.
#ifndef TOTALIZER_DRIVER_H_
#define TOTALIZER_DRIVER_H_

#include "totalizer/command_line.h"

// Runs the program with the year browser; returns 0 after the browser, 255
// when standard output or a table file could not be written (told on
// standard error), or ends through fail (255). line.names are the catalogue
// names, wildcards expanded; the files are loaded on line.jobs threads (0:
// as many as default_jobs gives). REQUIRES: setlocale(LC_CTYPE, "") has
// run (run_command_line does it).
int run_totalizer(const CommandLine& line);

#endif  // TOTALIZER_DRIVER_H_
