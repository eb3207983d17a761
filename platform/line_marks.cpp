#include "platform/line_marks.h"


#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::line_marks {
namespace {

constexpr char CTRL_Z = 0x1A;

// The mask of the bits below bit (all 64 when bit is 64).
uint64_t below(std::size_t bit) { return bit >= 64 ? ~uint64_t{0} : (uint64_t{1} << bit) - 1; }

#if defined(__SSE2__)
// For each byte value, the positions of its set bits (lowest first, the
// rest zero) and how many there are: the LF positions are written eight
// bytes of the block at a time.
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
constexpr BitPositions BIT_POSITIONS;
#endif

}  // namespace

Result mark_block_plain(const char* block, std::size_t size, const Marks& marks) {
  Result result{size, false, 0, true};
  for (std::size_t at = 0; at < size; ++at) {
    if (block[at] == CTRL_Z) {
      result.data_size = at;
      result.stopped = true;
      break;
    }
  }
  const std::size_t words = (result.data_size + 63) / 64;
  for (std::size_t word = 0; word <= words; ++word) marks.feeds[word] = marks.returns[word] = 0;
  for (std::size_t at = 0; at < result.data_size; ++at) {
    const uint64_t bit = uint64_t{1} << (at % 64);
    if (block[at] == '\n') {
      marks.feeds[at / 64] |= bit;
      marks.ends[result.end_count++] = static_cast<uint16_t>(at);
    }
    if (block[at] == '\r') {
      marks.returns[at / 64] |= bit;
      if (at + 1 < result.data_size && block[at + 1] != '\n') result.clean = false;
    }
  }
  return result;
}

#if defined(__SSE2__)

Result mark_block(const char* block, std::size_t size, const Marks& marks) {
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  const __m128i ctrl_z = _mm_set1_epi8(CTRL_Z);
  const __m128i eight = _mm_set1_epi16(8);
  // The arrays in locals: the vector stores may alias anything, and the
  // pointers would be loaded again after each of them.
  uint64_t* const feeds_of = marks.feeds;
  uint64_t* const returns_of = marks.returns;
  uint16_t* const ends = marks.ends;
  Result result{size, false, 0, true};
  std::size_t words = (size + 63) / 64;
  std::size_t count = 0;
  __m128i base = _mm_setzero_si128();
  uint64_t stray = 0, carry = 0;
  for (std::size_t word = 0; word < words; ++word) {
    uint64_t feeds = 0, returns = 0;
    __m128i any_stop = _mm_setzero_si128();
    for (int part = 0; part < 4; ++part) {
      // Each 16 bytes loaded once for the three marks; Ctrl-Z, which hardly
      // ever stands in a block, is only noted here and placed below.
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 64 * word + 16 * part));
      const auto lf = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, line_feed)));
      feeds |= static_cast<uint64_t>(lf) << (16 * part);
      returns |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, carriage_return))))
                 << (16 * part);
      any_stop = _mm_or_si128(any_stop, _mm_cmpeq_epi8(chunk, ctrl_z));
      // The LF positions on the way: eight entries for each 8 bytes, those
      // past the last LF overwritten by the next ones (ends has slack).
      const uint32_t low = lf & 0xFF, high = lf >> 8;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(ends + count),
                       _mm_add_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(BIT_POSITIONS.positions[low])), base));
      count += BIT_POSITIONS.counts[low];
      base = _mm_add_epi16(base, eight);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(ends + count),
                       _mm_add_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(BIT_POSITIONS.positions[high])), base));
      count += BIT_POSITIONS.counts[high];
      base = _mm_add_epi16(base, eight);
    }
    uint64_t stops = 0;
    if (_mm_movemask_epi8(any_stop) != 0) {
      for (int part = 0; part < 4; ++part) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 64 * word + 16 * part));
        stops |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, ctrl_z))))
                 << (16 * part);
      }
    }
    if (stops != 0 || word + 1 == words) {
      // The last word of the data: nothing at or past its end counts.
      uint64_t in_data = below(size - 64 * word);
      if ((stops & in_data) != 0) {
        result.data_size = 64 * word + static_cast<std::size_t>(__builtin_ctzll(stops & in_data));
        result.stopped = true;
        in_data = below(result.data_size - 64 * word);
        words = word + 1;
      }
      feeds &= in_data;
      returns &= in_data;
      // A byte after a CR that is no LF; the byte after the data is none.
      stray |= ((returns << 1) | carry) & ~feeds & in_data;
    } else {
      stray |= ((returns << 1) | carry) & ~feeds;
    }
    carry = returns >> 63;
    feeds_of[word] = feeds;
    returns_of[word] = returns;
  }
  feeds_of[words] = returns_of[words] = 0;
  while (count > 0 && ends[count - 1] >= result.data_size) --count;
  result.end_count = count;
  result.clean = stray == 0;
  return result;
}

#else

Result mark_block(const char* block, std::size_t size, const Marks& marks) {
  return mark_block_plain(block, size, marks);
}

#endif

}  // namespace platform::line_marks
