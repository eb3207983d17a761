// The bytes of a DOS text block that the reader looks for, found in one pass
// over the block: where the data ends (its size, or the first Ctrl-Z), the
// LFs as a bit mask, 64 bytes a word, and their positions in order, and
// whether every CR stands right before an LF. The fast forms (SSE2, and
// AVX2 and AVX-512 where the processor has them, chosen once at the first block) have a
// plain byte-by-byte form beside them that gives the same result; the tests
// and the fuzz target compare every form with it. Built with
// TOVIX_PLAIN_SCAN defined, the reader runs the plain forms alone (here and
// in TextReader), as on a processor without SSE2; CI builds and tests it so.
#ifndef PLATFORM_LINE_MARKS_H_
#define PLATFORM_LINE_MARKS_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::line_marks {

// Where the marks go; the caller owns the arrays.
struct Marks {
  uint64_t* feeds;  // bit i of word w: byte 64 w + i is an LF
  uint16_t* ends;   // the positions of the LFs, ascending
};

struct Result {
  std::size_t data_size;  // the bytes before the first Ctrl-Z, or all
  bool stopped;           // a Ctrl-Z ended the data
  std::size_t end_count;  // entries of ends: the LFs before data_size
  // Every CR of the data is followed by an LF; a CR that is the last byte
  // of the data does not count.
  bool clean;
};

// Marks the size bytes of block. Afterwards, with words = (data_size + 63)
// / 64: feeds holds words + 1 words (the last one 0), with no bit at or past
// data_size; ends holds end_count positions (and anything after them).
// REQUIRES: 64 readable bytes after the size bytes; feeds room for
// (size + 63) / 64 + 1 words, ends for size + 64 entries; size <= 65472.
Result mark_block(const char* block, std::size_t size, const Marks& marks);
Result mark_block_plain(const char* block, std::size_t size, const Marks& marks);

// One form of the marking, all with mark_block's contract.
struct Form {
  const char* name;  // "plain", "SSE2", "AVX2", "AVX-512"
  Result (*mark)(const char* block, std::size_t size, const Marks& marks);
};

// The forms this build has and this processor runs: the plain one first,
// the one mark_block uses last.
std::span<const Form> available_forms();

}  // namespace platform::line_marks

#endif  // PLATFORM_LINE_MARKS_H_
