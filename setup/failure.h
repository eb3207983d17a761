// How a run of the questions ends without a save: each end's message and the
// one way out, status 255. The prompts, the dialogue and the settings file
// return what went wrong; the dialogue decides to end here.
#ifndef SETUP_FAILURE_H_
#define SETUP_FAILURE_H_

#include "platform/process/status.h"

enum class Abort {
  DECLINED,  // the save question answered no: "SETUP を中断しました。" on standard output
  OUTPUT_LOST,  // questions that could not be shown (the reason is already on standard error)
  NOT_WRITTEN,  // tovix.ini could not be replaced: its message and the status's line
  LOCKED,       // another run held tovix.ini's lock too long: its message on standard error
  CHANGED,      // --edit: tovix.ini changed during the questions: its message on standard error
  USER_BREAK,   // a keyboard break: "User Break !!" on standard error
  NO_MEMORY,    // memory ran out: its message on standard error
};

// Tells why the run ends (for NOT_WRITTEN with the status's "name: reason"
// line) and ends the program with 255; the old tovix.ini stays as it was.
[[noreturn]] void abort_run(Abort why, const platform::Status& status = {});

// Makes memory that runs out at any allocation of the run end it as
// abort_run(Abort::NO_MEMORY), its message the Shift-JIS bytes until
// set_memory_message. The first thing main does.
void set_memory_report();

// Makes the memory message the bytes for where standard error goes, made
// now so that the report converts nothing and allocates nothing: in the
// locale's encoding on a terminal, and into a file or a pipe as well when
// in_locale_when_redirected (the settings options, whose messages are all in
// it); else the Shift-JIS bytes, as the dialogue's other messages.
// REQUIRES: setlocale(LC_CTYPE, "") has run.
void set_memory_message(bool in_locale_when_redirected);

#endif  // SETUP_FAILURE_H_
