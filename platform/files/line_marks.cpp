#include "platform/files/line_marks.h"

#include <initializer_list>

#if defined(__SSE2__) && !defined(TOVIX_PLAIN_SCAN)
#include <emmintrin.h>
#endif

namespace platform::line_marks {
namespace {

constexpr char CTRL_Z = 0x1A;

#if defined(__SSE2__) && !defined(TOVIX_PLAIN_SCAN)
// The mask of the bits below bit (all 64 when bit is 64).
uint64_t below(std::size_t bit) { return bit >= 64 ? ~uint64_t{0} : (uint64_t{1} << bit) - 1; }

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
  for (std::size_t word = 0; word <= words; ++word) marks.feeds[word] = 0;
  for (std::size_t at = 0; at < result.data_size; ++at) {
    if (block[at] == '\n') {
      marks.feeds[at / 64] |= uint64_t{1} << (at % 64);
      marks.ends[result.end_count++] = static_cast<uint16_t>(at);
    }
    if (block[at] == '\r' && at + 1 < result.data_size && block[at + 1] != '\n') result.clean = false;
  }
  return result;
}

#if defined(__SSE2__) && !defined(TOVIX_PLAIN_SCAN)

namespace {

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
[[gnu::always_inline]] inline WordMarks mark_word(const char* bytes, uint16_t* ends, std::size_t& count,
                                                  __m128i& base) {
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
    returns |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, carriage_return))))
               << (16 * part);
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(chunk, ctrl_z));
    for (const uint32_t half : {lf & 0xFF, lf >> 8}) {
      const __m128i offsets = _mm_load_si128(reinterpret_cast<const __m128i*>(BIT_POSITIONS.positions[half]));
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
    stops |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, ctrl_z))))
             << (16 * part);
  }
  return stops;
}

}  // namespace

Result mark_block(const char* block, std::size_t size, const Marks& marks) {
  // The arrays in locals: the vector stores may alias anything, and the
  // pointers would be loaded again after each of them.
  uint64_t* const feeds_of = marks.feeds;
  uint16_t* const ends = marks.ends;
  Result result{size, false, 0, true};
  std::size_t words = (size + 63) / 64;
  std::size_t count = 0;
  __m128i base = _mm_setzero_si128();
  uint64_t stray = 0, carry = 0;
  for (std::size_t word = 0; word < words; ++word) {
    WordMarks marked = mark_word(block + 64 * word, ends, count, base);
    const uint64_t stops = marked.any_stop ? read_stops(block + 64 * word) : 0;
    uint64_t in_data = ~uint64_t{0};
    if (stops != 0 || word + 1 == words) {
      // The last word of the data: nothing at or past its end counts.
      in_data = below(size - 64 * word);
      if ((stops & in_data) != 0) {
        result.data_size = 64 * word + static_cast<std::size_t>(__builtin_ctzll(stops & in_data));
        result.stopped = true;
        in_data = below(result.data_size - 64 * word);
        words = word + 1;
      }
      marked.feeds &= in_data;
      marked.returns &= in_data;
    }
    // A byte after a CR that is no LF; the byte after the data is none.
    stray |= ((marked.returns << 1) | carry) & ~marked.feeds & in_data;
    carry = marked.returns >> 63;
    feeds_of[word] = marked.feeds;
  }
  feeds_of[words] = 0;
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
