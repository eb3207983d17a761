// The SSE2 form of the line marking: 16 bytes a compare.
#include "platform/files/line_marks_forms.h"

#if TOVIX_SSE2_MARKS

#include <emmintrin.h>

#include <initializer_list>

namespace platform::line_marks {
namespace {

using forms::BIT_POSITIONS;
using forms::CTRL_Z;

// One word's marks as the fast marking finds them.
struct WordMarks {
  uint64_t feeds;
  uint64_t returns;
  bool any_stop;  // a Ctrl-Z among the 64 bytes (read_stops says where)
};

// Marks the 64 bytes at bytes and writes the positions of their LFs
// (base + offset) at ends + count, moving count and base on: eight entries
// for each 8 bytes, those past the last LF overwritten by the next ones
// (ends has slack). Ctrl-Z, which hardly ever stands in a block, is only
// noted here.
[[gnu::always_inline]] inline WordMarks mark_word(const char* bytes, uint16_t* ends,
                                                  std::size_t& count, __m128i& base) {
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  const __m128i ctrl_z = _mm_set1_epi8(CTRL_Z);
  const __m128i eight = _mm_set1_epi16(8);
  uint64_t feeds = 0, returns = 0;
  __m128i stops = _mm_setzero_si128();
  for (int part = 0; part < 4; ++part) {
    // Each 16 bytes loaded once for the three marks.
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    const auto lf = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, line_feed)));
    feeds |= static_cast<uint64_t>(lf) << (16 * part);
    returns |= static_cast<uint64_t>(
                   static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, carriage_return))))
               << (16 * part);
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(chunk, ctrl_z));
    for (const uint32_t half : {lf & 0xFF, lf >> 8}) {
      const __m128i offsets =
          _mm_load_si128(reinterpret_cast<const __m128i*>(BIT_POSITIONS.positions[half]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(ends + count), _mm_add_epi16(offsets, base));
      count += BIT_POSITIONS.counts[half];
      base = _mm_add_epi16(base, eight);
    }
  }
  return {feeds, returns, _mm_movemask_epi8(stops) != 0};
}

// Where the Ctrl-Z bytes of the 64 bytes at bytes stand.
uint64_t read_stops(const char* bytes) {
  const __m128i ctrl_z = _mm_set1_epi8(CTRL_Z);
  uint64_t stops = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    stops |= static_cast<uint64_t>(
                 static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, ctrl_z))))
             << (16 * part);
  }
  return stops;
}

}  // namespace

Result mark_block_sse2(const char* block, std::size_t size, const Marks& marks) {
  // The arrays in locals: the vector stores may alias anything, and the
  // pointers would be loaded again after each of them.
  uint64_t* const feeds_of = marks.feeds;
  uint16_t* const ends = marks.ends;
  Result result{size, false, 0, true};
  forms::Scan scan{(size + 63) / 64};
  std::size_t count = 0;
  __m128i base = _mm_setzero_si128();
  for (std::size_t word = 0; word < scan.words; ++word) {
    const WordMarks marked = mark_word(block + 64 * word, ends, count, base);
    const uint64_t stops = marked.any_stop ? read_stops(block + 64 * word) : 0;
    feeds_of[word] =
        forms::settle_word(word, size, marked.feeds, marked.returns, stops, result, scan);
  }
  forms::finish(scan, count, marks, result);
  return result;
}

}  // namespace platform::line_marks

#endif  // TOVIX_SSE2_MARKS
