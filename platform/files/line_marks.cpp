// The plain line marking, and the choice of the form the reader runs.
#include "platform/files/line_marks.h"

#include "platform/files/line_marks_forms.h"

namespace platform::line_marks {
namespace {

// Every form this build has, the plain one first and the fastest last; the
// processor is asked once which of them it runs.
struct Forms {
  Form list[4];
  std::size_t count = 0;
  Forms() {
    list[count++] = {"plain", mark_block_plain};
#if TOVIX_SSE2_MARKS
    list[count++] = {"SSE2", mark_block_sse2};
#endif
#if TOVIX_AVX2_MARKS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) list[count++] = {"AVX2", mark_block_avx2};
#endif
#if TOVIX_AVX512_MARKS
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
        __builtin_cpu_supports("avx512vbmi2")) {
      list[count++] = {"AVX-512", mark_block_avx512};
    }
#endif
  }
};

const Forms& forms_here() {
  static const Forms forms;
  return forms;
}

}  // namespace

Result mark_block_plain(const char* block, std::size_t size, const Marks& marks) {
  Result result{size, false, 0, true};
  for (std::size_t at = 0; at < size; ++at) {
    if (block[at] == forms::CTRL_Z) {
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
    if (block[at] == '\r' && at + 1 < result.data_size && block[at + 1] != '\n')
      result.clean = false;
  }
  return result;
}

std::span<const Form> available_forms() {
  const Forms& forms = forms_here();
  return {forms.list, forms.count};
}

Result mark_block(const char* block, std::size_t size, const Marks& marks) {
  static const auto chosen = forms_here().list[forms_here().count - 1].mark;
  return chosen(block, size, marks);
}

}  // namespace platform::line_marks
