// The plain line marking, and the choice of the form the reader runs.
#include "platform/files/line_marks.h"

#include "platform/files/line_marks_forms.h"

#if TOVIX_AVX2_MARKS || TOVIX_AVX512_MARKS
#include <cpuid.h>
#endif

namespace platform::line_marks {
namespace {

#if TOVIX_AVX2_MARKS || TOVIX_AVX512_MARKS
// What the processor and the system offer, asked of the processor with the
// few questions the forms need (each question to the processor can cost a
// trip to the hypervisor on a virtual machine: the compiler's own full
// survey, run at every start, cost a short run some 5 % of its CPU).
struct VectorSupport {
  bool avx2 = false;
  bool avx512 = false;  // AVX-512 F, BW, VBMI and VBMI2
};

// The processor's answers, bit by bit: leaf 1, register ECX; leaf 7,
// registers EBX and ECX.
constexpr unsigned OSXSAVE = 1u << 27, AVX = 1u << 28;
constexpr unsigned AVX2 = 1u << 5, AVX512F = 1u << 16, AVX512BW = 1u << 30;
constexpr unsigned AVX512VBMI = 1u << 1, AVX512VBMI2 = 1u << 6;

VectorSupport vector_support() {
  VectorSupport support;
  unsigned eax, ebx, ecx, edx;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return support;
  if ((ecx & OSXSAVE) == 0 || (ecx & AVX) == 0) return support;
  // Which register states the system saves: SSE and AVX (bits 1 and 2), and
  // the AVX-512 opmask and upper registers (bits 5 to 7).
  unsigned saved_low, saved_high;
  __asm__("xgetbv" : "=a"(saved_low), "=d"(saved_high) : "c"(0));
  const bool avx_state = (saved_low & 0x6u) == 0x6u;
  const bool avx512_state = avx_state && (saved_low & 0xE0u) == 0xE0u;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return support;
  support.avx2 = avx_state && (ebx & AVX2) != 0;
  support.avx512 = avx512_state && (ebx & AVX512F) != 0 && (ebx & AVX512BW) != 0 &&
                   (ecx & AVX512VBMI) != 0 && (ecx & AVX512VBMI2) != 0;
  return support;
}
#endif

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
#if TOVIX_AVX2_MARKS || TOVIX_AVX512_MARKS
    const VectorSupport support = vector_support();
#endif
#if TOVIX_AVX2_MARKS
    if (support.avx2) list[count++] = {"AVX2", mark_block_avx2};
#endif
#if TOVIX_AVX512_MARKS
    if (support.avx512) list[count++] = {"AVX-512", mark_block_avx512};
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
