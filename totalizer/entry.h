// The entry of tqvtotal: the run the command line asks for.
#ifndef TOTALIZER_ENTRY_H_
#define TOTALIZER_ENTRY_H_

#include "totalizer/command_line.h"

// Runs line (its names with the wildcards already expanded) and returns the
// exit status; a failure while loading ends the program through fail (255).
//   BROWSE       run_totalizer: title, progress lines, the year browser
//   CSV, JSON    the catalogues loaded as for the browser but without the
//                title and the progress lines, the tally sorted and written
//                to standard output as it is (tally_csv, tally_json); no
//                screen, no key; 0, or 255 when standard output failed
//   HTML         likewise, with the year index built as for the browser, the
//                report page (tally_page)
//   HELP         help_text() on standard output; 0 (255 when it failed)
//   VERSION      version_text() likewise
//   BAD_OPTIONS  bad_options_text() on standard error; 255
int run_command_line(const CommandLine& line);

#endif  // TOTALIZER_ENTRY_H_
