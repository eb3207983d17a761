// The AVX-512 form of the line marking: 32 bytes a compare, the marks
// straight into mask registers, and the positions of the LFs packed by a
// byte compression (VBMI2) instead of a table walk. Only these
// functions are compiled for AVX-512, and mark_block calls this form only
// where the processor (and the system, which must save the registers) has
// AVX-512 BW, VL and VBMI2.
#include "platform/files/line_marks_forms.h"

#if TOVIX_AVX512_MARKS

#include <immintrin.h>

#define TOVIX_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,popcnt")))

namespace platform::line_marks {
namespace {

using forms::CTRL_Z;

// The offsets 0 to 31 of the bytes of a half word.
struct Offsets {
  alignas(32) uint8_t bytes[32];
  constexpr Offsets() : bytes() {
    for (int at = 0; at < 32; ++at) bytes[at] = static_cast<uint8_t>(at);
  }
};
constexpr Offsets OFFSETS;

// The masks of one 64-byte word, made 32 bytes at a time.
struct WordMarks {
  uint64_t feeds;
  uint64_t returns;
  uint64_t stops;
};

[[gnu::always_inline]] TOVIX_AVX512 inline uint64_t equal_mask(__m256i low, __m256i high, __m256i value) {
  return uint64_t{_mm256_cmpeq_epi8_mask(high, value)} << 32 | _mm256_cmpeq_epi8_mask(low, value);
}

[[gnu::always_inline]] TOVIX_AVX512 inline WordMarks mark_word(const char* bytes) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
  return {equal_mask(low, high, _mm256_set1_epi8('\n')), equal_mask(low, high, _mm256_set1_epi8('\r')),
          equal_mask(low, high, _mm256_set1_epi8(CTRL_Z))};
}

// Writes the positions of the LFs of 32 bytes at base, given as a mask, at
// ends + count and moves count on: the offsets of the marked bytes packed
// to the front, widened to 16 bits and moved by base; all 32 entries are
// written (those past the last LF are overwritten by the next ones, ends
// has slack).
[[gnu::always_inline]] TOVIX_AVX512 inline void write_ends(uint32_t feeds, __m512i base, __m256i offsets,
                                                           uint16_t* ends, std::size_t& count) {
  const __m256i packed = _mm256_maskz_compress_epi8(feeds, offsets);
  _mm512_storeu_si512(ends + count, _mm512_add_epi16(_mm512_cvtepu8_epi16(packed), base));
  count += static_cast<std::size_t>(__builtin_popcount(feeds));
}

}  // namespace

TOVIX_AVX512 Result mark_block_avx512(const char* block, std::size_t size, const Marks& marks) {
  uint64_t* const feeds_of = marks.feeds;
  uint16_t* const ends = marks.ends;
  const __m256i offsets = _mm256_load_si256(reinterpret_cast<const __m256i*>(OFFSETS.bytes));
  Result result{size, false, 0, true};
  forms::Scan scan{(size + 63) / 64};
  std::size_t count = 0;
  for (std::size_t word = 0; word < scan.words; ++word) {
    const WordMarks marked = mark_word(block + 64 * word);
    const uint64_t feeds = forms::settle_word(word, size, marked.feeds, marked.returns, marked.stops, result, scan);
    feeds_of[word] = feeds;
    const __m512i base = _mm512_set1_epi16(static_cast<int16_t>(64 * word));
    write_ends(static_cast<uint32_t>(feeds), base, offsets, ends, count);
    write_ends(static_cast<uint32_t>(feeds >> 32), _mm512_add_epi16(base, _mm512_set1_epi16(32)), offsets, ends,
               count);
  }
  forms::finish(scan, count, marks, result);
  return result;
}

}  // namespace platform::line_marks

#endif  // TOVIX_AVX512_MARKS
