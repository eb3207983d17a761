#include "platform/files/line_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

namespace marks = platform::line_marks;

// Everything one marking gives, for comparing two.
struct Marked {
  marks::Result result;
  std::vector<uint64_t> feeds;
  std::vector<uint16_t> ends;
};

template <typename Mark>
Marked mark(const std::string& bytes, Mark mark_block) {
  std::string block = bytes + std::string(64, 'p');  // the readable bytes after the data
  const std::size_t words = (bytes.size() + 63) / 64 + 1;
  Marked marked{
      {}, std::vector<uint64_t>(words, ~uint64_t{0}), std::vector<uint16_t>(bytes.size() + 64)};
  marked.result =
      mark_block(block.data(), bytes.size(), marks::Marks{marked.feeds.data(), marked.ends.data()});
  // Only what the contract promises is compared.
  const std::size_t used = (marked.result.data_size + 63) / 64 + 1;
  marked.feeds.resize(used);
  marked.ends.resize(marked.result.end_count);
  return marked;
}

void expect_same(const Marked& fast, const Marked& plain) {
  EXPECT_EQ(fast.result.data_size, plain.result.data_size);
  EXPECT_EQ(fast.result.stopped, plain.result.stopped);
  EXPECT_EQ(fast.result.clean, plain.result.clean);
  EXPECT_EQ(fast.feeds, plain.feeds);
  EXPECT_EQ(fast.ends, plain.ends);
}

std::vector<uint16_t> every_position(std::size_t count) {
  std::vector<uint16_t> positions(count);
  for (std::size_t at = 0; at < count; ++at) positions[at] = static_cast<uint16_t>(at);
  return positions;
}

TEST(LineMarks, the_plain_marking_says_what_the_bytes_hold) {
  struct Case {
    const char* label;
    std::string bytes;
    std::size_t data_size;
    bool stopped;
    bool clean;
    std::vector<uint16_t> ends;
  } cases[] = {
      {"empty", "", 0, false, true, {}},
      {"CR LF lines", "ab\r\ncd\r\n", 8, false, true, {3, 7}},
      {"a CR in mid-line", "a\rb\n", 4, false, false, {3}},
      {"a CR as the last byte", "a\n\r", 3, false, true, {1}},
      {"Ctrl-Z ends the data", "a\n\x1a\r\rb\n", 2, true, true, {1}},
      {"a CR right before Ctrl-Z",
       "a\r\x1a"
       "b\n",
       2,
       true,
       true,
       {}},
      {"Ctrl-Z first", "\x1a\n", 0, true, true, {}},
      {"a word and more of LFs alone", std::string(70, '\n'), 70, false, true, every_position(70)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Marked plain = mark(c.bytes, marks::mark_block_plain);
    EXPECT_EQ(plain.result.data_size, c.data_size);
    EXPECT_EQ(plain.result.stopped, c.stopped);
    EXPECT_EQ(plain.result.clean, c.clean);
    EXPECT_EQ(plain.ends, c.ends);
    for (const marks::Form& form : marks::available_forms()) {
      SCOPED_TRACE(form.name);
      expect_same(mark(c.bytes, form.mark), plain);
    }
    expect_same(mark(c.bytes, marks::mark_block), plain);
  }
}

// The forms offered are those the compiler's own survey of the processor
// finds it runs.
TEST(LineMarks, the_forms_offered_are_those_the_processor_runs) {
  bool avx2 = false, avx512 = false;
  for (const marks::Form& form : marks::available_forms()) {
    avx2 = avx2 || std::string(form.name) == "AVX2";
    avx512 = avx512 || std::string(form.name) == "AVX-512";
  }
#if defined(__x86_64__) && !defined(TOVIX_PLAIN_SCAN)
  __builtin_cpu_init();
  EXPECT_EQ(avx2, __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ(avx512, __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512vbmi") &&
                        __builtin_cpu_supports("avx512vbmi2"));
#else
  EXPECT_FALSE(avx2 || avx512);
#endif
}

TEST(LineMarks, the_reader_runs_the_fastest_form_here) {
  const auto forms = marks::available_forms();
  ASSERT_FALSE(forms.empty());
  EXPECT_STREQ(forms.front().name, "plain");
#ifdef TOVIX_PLAIN_SCAN
  EXPECT_EQ(forms.size(), 1u);
#endif
  // A block the forms mark alike, and one the last form alone is asked about:
  // mark_block answers as the last.
  const std::string bytes = "a\rb\n\n" + std::string(70, 'x') + "\r\n";
  expect_same(mark(bytes, marks::mark_block), mark(bytes, forms.back().mark));
}

TEST(LineMarks, every_fast_form_agrees_with_the_plain_one) {
  // Blocks of every length around the 16-, 32- and 64-byte steps and up to
  // a whole reader block, rich in LF, CR and Ctrl-Z, the three at word and
  // chunk edges among them; a CR as the last byte and runs of LFs (more
  // than two in a word) come up at every length.
  std::mt19937 random(2026);
  const char alphabet[] = {'\n', '\r', '\x1a', 'a', ' ', '\0', '\x8d', '\xff'};
  std::vector<std::size_t> sizes;
  for (std::size_t size = 0; size <= 200; ++size) sizes.push_back(size);
  for (std::size_t size : {1023u, 1024u, 1025u, 32767u, 32768u, 65471u, 65472u})
    sizes.push_back(size);
  for (std::size_t size : sizes) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(testing::Message() << "size " << size << " round " << round);
      std::string bytes(size, 'x');
      // Round 0 without Ctrl-Z, later rounds with ever fewer other bytes.
      const int spread = 2 + round * 5;
      for (char& c : bytes) {
        int pick = std::uniform_int_distribution<int>(0, spread)(random);
        if (pick < static_cast<int>(sizeof alphabet)) c = alphabet[pick];
        if (round == 0 && c == '\x1a') c = '\n';
      }
      if (round == 1 && size > 0) bytes.back() = '\r';
      const Marked plain = mark(bytes, marks::mark_block_plain);
      for (const marks::Form& form : marks::available_forms()) {
        SCOPED_TRACE(form.name);
        expect_same(mark(bytes, form.mark), plain);
      }
      if (testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
