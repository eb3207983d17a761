// The AVX-512 form of the line marking: a whole word a compare, its marks
// straight into mask registers, and the positions of its LFs packed by one
// byte compression (VBMI2) and widened by a byte permutation (VBMI) instead
// of a table walk. Only these functions are compiled for AVX-512, and
// mark_block calls this form only where the processor (and the system,
// which must save the registers) has AVX-512 BW, VBMI and VBMI2.
#include "platform/files/line_marks_forms.h"

#if TOVIX_AVX512_MARKS

#include <immintrin.h>

#define TOVIX_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt")))

namespace platform::line_marks {
namespace {

using forms::CTRL_Z;

// Byte tables of a word: the offsets 0 to 63 of its bytes, and for
// widening packed bytes to 16 bits, the byte each byte of the result comes
// from (byte 2 i and byte 2 i + 1 from byte i; the odd ones are zeroed).
struct Tables {
  alignas(64) uint8_t offsets[64];
  alignas(64) uint8_t widen_low[64];
  alignas(64) uint8_t widen_high[64];
  constexpr Tables() : offsets(), widen_low(), widen_high() {
    for (int at = 0; at < 64; ++at) {
      offsets[at] = static_cast<uint8_t>(at);
      widen_low[at] = static_cast<uint8_t>(at / 2);
      widen_high[at] = static_cast<uint8_t>(32 + at / 2);
    }
  }
};
constexpr Tables TABLES;
constexpr uint64_t EVEN_BYTES = 0x5555555555555555u;

}  // namespace

TOVIX_AVX512 Result mark_block_avx512(const char* block, std::size_t size, const Marks& marks) {
  uint64_t* const feeds_of = marks.feeds;
  uint16_t* const ends = marks.ends;
  const __m512i line_feed = _mm512_set1_epi8('\n');
  const __m512i carriage_return = _mm512_set1_epi8('\r');
  const __m512i ctrl_z = _mm512_set1_epi8(CTRL_Z);
  const __m512i offsets = _mm512_load_si512(TABLES.offsets);
  const __m512i widen_low = _mm512_load_si512(TABLES.widen_low);
  const __m512i widen_high = _mm512_load_si512(TABLES.widen_high);
  const __m512i step = _mm512_set1_epi16(64);
  __m512i base = _mm512_setzero_si512();
  Result result{size, false, 0, true};
  forms::Scan scan{(size + 63) / 64};
  std::size_t count = 0;
  for (std::size_t word = 0; word < scan.words; ++word) {
    const __m512i bytes = _mm512_loadu_si512(block + 64 * word);
    const uint64_t feeds = forms::settle_word(word, size, _mm512_cmpeq_epi8_mask(bytes, line_feed),
                                              _mm512_cmpeq_epi8_mask(bytes, carriage_return),
                                              _mm512_cmpeq_epi8_mask(bytes, ctrl_z), result, scan);
    feeds_of[word] = feeds;
    // The offsets of the LFs packed to the front, then widened and moved
    // by the word's start, 32 entries a store; both stores are made, those
    // past the last LF are overwritten by the next word's (ends has slack).
    const __m512i packed = _mm512_maskz_compress_epi8(feeds, offsets);
    const __m512i low =
        _mm512_add_epi16(_mm512_maskz_permutexvar_epi8(EVEN_BYTES, widen_low, packed), base);
    const __m512i high =
        _mm512_add_epi16(_mm512_maskz_permutexvar_epi8(EVEN_BYTES, widen_high, packed), base);
    _mm512_storeu_si512(ends + count, low);
    _mm512_storeu_si512(ends + count + 32, high);
    count += static_cast<std::size_t>(__builtin_popcountll(feeds));
    base = _mm512_add_epi16(base, step);
  }
  forms::finish(scan, count, marks, result);
  return result;
}

}  // namespace platform::line_marks

#endif  // TOVIX_AVX512_MARKS
