// The AVX2 form of the line marking: 32 bytes a compare. Only these functions are compiled
// for AVX2 (the rest of the program runs on any x86-64), and mark_block
// calls this form only where the processor has AVX2.
#include "platform/files/line_marks_forms.h"

#if TOVIX_AVX2_MARKS

#include <immintrin.h>

#define TOVIX_AVX2 __attribute__((target("avx2")))

namespace platform::line_marks {
namespace {

using forms::CTRL_Z;

// The masks of one 64-byte word.
struct WordMarks {
  uint64_t feeds;
  uint64_t returns;
  uint64_t stops;
};

// The bytes of the 64 at bytes that equal value, as a mask.
[[gnu::always_inline]] TOVIX_AVX2 inline uint64_t equal_mask(__m256i low, __m256i high,
                                                             __m256i value) {
  const auto low_bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, value)));
  const auto high_bits =
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, value)));
  return static_cast<uint64_t>(high_bits) << 32 | low_bits;
}

[[gnu::always_inline]] TOVIX_AVX2 inline WordMarks mark_word(const char* bytes) {
  // Each 32 bytes loaded once for the three marks.
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
  const __m256i ctrl_z = _mm256_set1_epi8(CTRL_Z);
  const __m256i stops =
      _mm256_or_si256(_mm256_cmpeq_epi8(low, ctrl_z), _mm256_cmpeq_epi8(high, ctrl_z));
  // Ctrl-Z hardly ever stands in a block: its mask is made only when it does.
  return {equal_mask(low, high, _mm256_set1_epi8('\n')),
          equal_mask(low, high, _mm256_set1_epi8('\r')),
          _mm256_testz_si256(stops, stops) ? 0 : equal_mask(low, high, ctrl_z)};
}

// For each byte value, the positions of its set bits as bytes (lowest
// first, the rest zero) and after them how many there are: one row gives
// both, widened to the 16-bit entries of ends as it is loaded.
struct BytePositions {
  alignas(16) uint8_t rows[256][16];
  constexpr BytePositions() : rows() {
    for (int value = 0; value < 256; ++value) {
      for (int bit = 0; bit < 8; ++bit)
        rows[value][8] = static_cast<uint8_t>(rows[value][8] + ((value >> bit) & 1));
      for (int bit = 0, count = 0; bit < 8; ++bit) {
        if ((value >> bit) & 1) rows[value][count++] = static_cast<uint8_t>(bit);
      }
    }
  }
};
constexpr BytePositions BYTE_POSITIONS;
constexpr int COUNT_AT = 8;  // the byte of a row that holds its count

// Writes the positions of the LFs of word number word, given as a mask, at
// ends + count and moves count on: eight entries for each 8 bytes, those
// past the last LF overwritten by the next ones (ends has slack).
[[gnu::always_inline]] TOVIX_AVX2 inline void write_ends(uint64_t feeds, std::size_t word,
                                                         uint16_t* ends, std::size_t& count) {
  __m128i base = _mm_set1_epi16(static_cast<int16_t>(64 * word));
  const __m128i eight = _mm_set1_epi16(8);
  for (int part = 0; part < 8; ++part) {
    const uint8_t* const row = BYTE_POSITIONS.rows[static_cast<uint8_t>(feeds >> (8 * part))];
    const __m128i offsets =
        _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ends + count), _mm_add_epi16(offsets, base));
    count += row[COUNT_AT];
    base = _mm_add_epi16(base, eight);
  }
}

}  // namespace

TOVIX_AVX2 Result mark_block_avx2(const char* block, std::size_t size, const Marks& marks) {
  uint64_t* const feeds_of = marks.feeds;
  uint16_t* const ends = marks.ends;
  Result result{size, false, 0, true};
  forms::Scan scan{(size + 63) / 64};
  std::size_t count = 0;
  for (std::size_t word = 0; word < scan.words; ++word) {
    const WordMarks marked = mark_word(block + 64 * word);
    const uint64_t feeds =
        forms::settle_word(word, size, marked.feeds, marked.returns, marked.stops, result, scan);
    feeds_of[word] = feeds;
    write_ends(feeds, word, ends, count);
  }
  forms::finish(scan, count, marks, result);
  return result;
}

}  // namespace platform::line_marks

#endif  // TOVIX_AVX2_MARKS
