// The line marking without the positions of the LFs: their bit mask alone,
// for the reader that walks a record's lines by counting bits and takes
// only the few lines it needs. A plain form and an SSE2 form; the tests and
// the fuzz target hold them to each other and to mark_block.
#include <cstring>

#include "platform/files/line_marks.h"
#include "platform/files/line_marks_forms.h"

#if TOVIX_SSE2_MARKS
#include <emmintrin.h>
#endif

namespace platform::line_marks {
namespace {

// Whether some 32-byte half of a word, aligned, lies wholly in the data
// and holds no LF.
bool has_open_half(const uint64_t* feeds, std::size_t data_size) {
  for (std::size_t word = 0; 64 * word + 32 <= data_size; ++word) {
    if (static_cast<uint32_t>(feeds[word]) == 0) return true;
    if (64 * word + 64 <= data_size && (feeds[word] >> 32) == 0) return true;
  }
  return false;
}

}  // namespace

FeedsResult mark_feeds_plain(const char* block, std::size_t size, uint64_t* feeds) {
  FeedsResult result{size, false, true, false};
  if (const void* stop = std::memchr(block, forms::CTRL_Z, size)) {
    result.data_size = static_cast<std::size_t>(static_cast<const char*>(stop) - block);
    result.stopped = true;
  }
  const std::size_t words = (result.data_size + 63) / 64;
  for (std::size_t word = 0; word <= words; ++word) feeds[word] = 0;
  for (std::size_t at = 0; at < result.data_size; ++at) {
    if (block[at] == '\n') feeds[at / 64] |= uint64_t{1} << (at % 64);
    if (block[at] == '\r' && at + 1 < result.data_size && block[at + 1] != '\n') result.clean = false;
  }
  result.open_half = has_open_half(feeds, result.data_size);
  return result;
}

#if TOVIX_SSE2_MARKS
FeedsResult mark_feeds_sse2(const char* block, std::size_t size, uint64_t* feeds) {
  Result marked{size, false, 0, true};
  forms::Scan scan{(size + 63) / 64};
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  const __m128i ctrl_z = _mm_set1_epi8(forms::CTRL_Z);
  for (std::size_t word = 0; word < scan.words; ++word) {
    uint64_t lfs = 0, crs = 0, stops = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 64 * word + 16 * part));
      const auto shift = static_cast<unsigned>(16 * part);
      lfs |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, line_feed)))) << shift;
      crs |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, carriage_return))))
             << shift;
      stops |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, ctrl_z)))) << shift;
    }
    feeds[word] = forms::settle_word(word, size, lfs, crs, stops, marked, scan);
  }
  feeds[scan.words] = 0;
  FeedsResult result{marked.data_size, marked.stopped, scan.stray == 0, false};
  result.open_half = has_open_half(feeds, result.data_size);
  return result;
}
#endif

FeedsResult mark_feeds(const char* block, std::size_t size, uint64_t* feeds) {
#if TOVIX_SSE2_MARKS
  return mark_feeds_sse2(block, size, feeds);
#else
  return mark_feeds_plain(block, size, feeds);
#endif
}

}  // namespace platform::line_marks
