// The fast forms of the line marking, one per instruction set, each in its
// own source so that the AVX2 and AVX-512 ones alone are compiled for them, and the step
// they share: what a word's marks mean at the end of the data and for the
// CRs. line_marks.cpp chooses among them; nothing else includes this.
#ifndef PLATFORM_LINE_MARKS_FORMS_H_
#define PLATFORM_LINE_MARKS_FORMS_H_

#include <cstddef>
#include <cstdint>

#include "platform/files/line_marks.h"

#if !defined(TOVIX_PLAIN_SCAN) && defined(__SSE2__)
#define TOVIX_SSE2_MARKS 1
#endif
// The AVX2 and AVX-512 forms are built for their instruction sets alone (a
// function attribute) and run only where the processor reports them.
#if !defined(TOVIX_PLAIN_SCAN) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TOVIX_AVX2_MARKS 1
#define TOVIX_AVX512_MARKS 1
#endif

namespace platform::line_marks {

#if TOVIX_SSE2_MARKS
Result mark_block_sse2(const char* block, std::size_t size, const Marks& marks);
#endif
#if TOVIX_AVX2_MARKS
Result mark_block_avx2(const char* block, std::size_t size, const Marks& marks);
#endif
#if TOVIX_AVX512_MARKS
Result mark_block_avx512(const char* block, std::size_t size, const Marks& marks);
#endif

namespace forms {

constexpr char CTRL_Z = 0x1A;

// For each byte value, the positions of its set bits (lowest first, the
// rest zero) and how many there are: the fast forms write the LF positions
// eight bytes of the block at a time (a line is a few bytes long).
struct BitPositions {
  alignas(16) uint16_t positions[256][8];
  uint8_t counts[256];
  constexpr BitPositions() : positions(), counts() {
    for (int value = 0; value < 256; ++value) {
      int count = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if ((value >> bit) & 1) positions[value][count++] = static_cast<uint16_t>(bit);
      }
      counts[value] = static_cast<uint8_t>(count);
    }
  }
};
inline constexpr BitPositions BIT_POSITIONS;

// The mask of the bits below bit (all 64 when bit is 64).
inline uint64_t below(std::size_t bit) {
  return bit >= 64 ? ~uint64_t{0} : (uint64_t{1} << bit) - 1;
}

// What the marking of a block carries from word to word.
struct Scan {
  std::size_t words;   // of the data: shrinks to the word of a Ctrl-Z
  uint64_t stray = 0;  // a bit for each byte after a CR that is no LF
  uint64_t carry = 0;  // the last byte of the previous word was a CR
};

// Settles word number word of a block of size bytes, given its LFs, CRs and
// Ctrl-Zs as masks: ends the data at the first Ctrl-Z (in result and scan),
// notes stray CRs and returns the LFs that lie in the data.
[[gnu::always_inline]] inline uint64_t settle_word(std::size_t word, std::size_t size,
                                                   uint64_t feeds, uint64_t returns, uint64_t stops,
                                                   Result& result, Scan& scan) {
  uint64_t in_data = ~uint64_t{0};
  if (stops != 0 || word + 1 == scan.words) {
    // The last word of the data: nothing at or past its end counts.
    in_data = below(size - 64 * word);
    if ((stops & in_data) != 0) {
      result.data_size = 64 * word + static_cast<std::size_t>(__builtin_ctzll(stops & in_data));
      result.stopped = true;
      in_data = below(result.data_size - 64 * word);
      scan.words = word + 1;
    }
    feeds &= in_data;
    returns &= in_data;
  }
  // The byte after the data is none.
  scan.stray |= ((returns << 1) | scan.carry) & ~feeds & in_data;
  scan.carry = returns >> 63;
  return feeds;
}

// Closes the marking once every word is settled: the closing zero word, and
// the LF positions cut to those before the end of the data.
inline void finish(const Scan& scan, std::size_t count, const Marks& marks, Result& result) {
  marks.feeds[scan.words] = 0;
  while (count > 0 && marks.ends[count - 1] >= result.data_size) --count;
  result.end_count = count;
  result.clean = scan.stray == 0;
}

}  // namespace forms
}  // namespace platform::line_marks

#endif  // PLATFORM_LINE_MARKS_FORMS_H_
