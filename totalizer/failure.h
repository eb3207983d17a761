// How a tqvtotal run fails: the kinds of fatal condition, their messages,
// the reason line that names the file, and the one way out (status 255).
// A failure met while loading is a value (Failure) that carries the file it
// names, since files may be loaded on several threads; it is told once, on
// the thread that merges them, by tell.
#ifndef TOTALIZER_FAILURE_H_
#define TOTALIZER_FAILURE_H_

#include <cstdint>
#include <string>

// The fatal conditions of a run, each told by its message.
enum class FailKind : int16_t { NO_MEMORY = 1, NO_FILE = 2, WRONG_REVISION = 3 };

// A failure in hand: its kind and, for a file that cannot be read or a
// limit of the table, the line told after the message ("NAME: reason", in
// the locale's encoding); empty for none.
struct Failure {
  FailKind kind;
  std::string line;
};

// Writes the message of kind, then the usage line, to standard error in
// Shift-JIS (standard output is written out first) and ends the program
// with exit status 255.
[[noreturn]] void fail(FailKind kind);

// fail with one line between the message of kind and the usage line: line
// (in the locale's encoding, e.g. "NAME: reason"), with its line end added.
[[noreturn]] void write_reason_line_after(FailKind kind, const std::string& line);

// fail(FailKind::NO_MEMORY) for a limit of the table reached while loading:
// the memory message, then "NAME: limit" with name the catalogue that
// reached it, then the usage line.
[[noreturn]] void fail_at_limit(const std::string& name, const char* limit);

// Tells failure as fail or write_reason_line_after does (by whether it has
// a line) and ends the program with 255.
[[noreturn]] void tell(const Failure& failure);

// Makes memory that runs out at any allocation of the run end it through
// fail(FailKind::NO_MEMORY). The first thing main does.
void set_memory_report();

#endif  // TOTALIZER_FAILURE_H_
