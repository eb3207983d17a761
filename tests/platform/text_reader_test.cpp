#include "platform/files/text_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/dos_lines.h"
#include "support/temp_dir.h"

namespace {

using platform::TextReader;
using test_support::dos_fgets_lines;

// Bytes handed out in pieces of at most piece bytes; an error after
// fail_after bytes when that is set.
class PieceSource : public platform::ByteSource {
 public:
  PieceSource(std::string bytes, std::size_t piece, long fail_after = -1)
      : bytes_(std::move(bytes)), piece_(piece), fail_after_(fail_after) {}
  long read(char* data, std::size_t size) override {
    if (fail_after_ >= 0 && at_ >= static_cast<std::size_t>(fail_after_)) return -1;
    std::size_t count = std::min({size, piece_, bytes_.size() - at_});
    if (fail_after_ >= 0) count = std::min(count, static_cast<std::size_t>(fail_after_) - at_);
    std::copy_n(bytes_.data() + at_, count, data);
    at_ += count;
    return static_cast<long>(count);
  }

 private:
  std::string bytes_;
  std::size_t piece_;
  long fail_after_;
  std::size_t at_ = 0;
};

// The lines as the reader gives them, each as the bytes stored.
std::vector<std::string> lines_of(const std::string& bytes, std::size_t piece = 1 << 20,
                                  int size = 80) {
  PieceSource source(bytes, piece);
  TextReader reader;
  reader.reset(&source);
  std::vector<std::string> lines;
  std::vector<char> buffer(static_cast<std::size_t>(size));
  while (int count = reader.read_line(buffer.data(), size))
    lines.emplace_back(buffer.data(), count);
  return lines;
}

TEST(TextReader, drops_every_cr_and_ends_at_ctrl_z) {
  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF and LF read alike", "ab\r\ncd\nef", {"ab\n", "cd\n", "ef"}},
      {"CR in mid-line", "1\r5\r00\r\n", {"1500\n"}},
      {"CR CR LF", "x\r\r\n", {"x\n"}},
      {"lone CR is no line end", "a\rb\n", {"ab\n"}},
      {"line of CRs only", "\r\r\r", {}},
      {"Ctrl-Z ends the data",
       "a\n\x1a"
       "b\n",
       {"a\n"}},
      {"Ctrl-Z in mid-line",
       "ab\x1a"
       "cd\n",
       {"ab"}},
      {"NUL bytes are data", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
      {"empty lines", "\n\r\n\n", {"\n", "\n", "\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(lines_of(c.bytes), c.lines);
  }
}

TEST(TextReader, long_lines_come_in_pieces_of_size_minus_one) {
  struct Case {
    std::size_t length;  // characters before the LF
    std::vector<std::size_t> pieces;
  } cases[] = {
      {78, {79}}, {79, {79, 1}}, {80, {79, 2}}, {158, {79, 79, 1}}, {159, {79, 79, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::vector<std::size_t> sizes;
    for (const std::string& line : lines_of(std::string(c.length, 'x') + "\r\n"))
      sizes.push_back(line.size());
    EXPECT_EQ(sizes, c.pieces);
  }
  // CRs do not count towards the limit: 78 characters, CRs among them, whole.
  std::string with_crs = std::string(40, 'x') + "\r\r\r" + std::string(38, 'y') + "\r\n";
  ASSERT_EQ(lines_of(with_crs).size(), 1u);
}

TEST(TextReader, agrees_with_the_byte_model_whatever_the_pieces) {
  // Random text rich in the bytes that matter, read in pieces of every size
  // that crosses the word and block handling, and with small buffers.
  std::mt19937 random(12345);
  const char alphabet[] = {'a', '1', ' ', '\r', '\n', '\n', '\r', '\0', '\x82', '\xa0'};
  for (int round = 0; round < 40; ++round) {
    std::string bytes;
    int length = std::uniform_int_distribution<int>(0, 3000)(random);
    for (int i = 0; i < length; ++i) {
      int pick = std::uniform_int_distribution<int>(0, 60)(random);
      bytes += pick < static_cast<int>(sizeof alphabet) ? alphabet[pick]
                                                        : static_cast<char>('a' + pick % 26);
    }
    if (round % 5 == 4) bytes.insert(bytes.size() / 2, 1, '\x1a');
    for (std::size_t piece : {1u, 2u, 3u, 7u, 8u, 9u, 65536u}) {
      for (int size : {2, 9, 80}) {
        SCOPED_TRACE(testing::Message()
                     << "round " << round << " piece " << piece << " size " << size);
        ASSERT_EQ(lines_of(bytes, piece, size), dos_fgets_lines(bytes, size));
      }
    }
  }
}

TEST(TextReader, take_line_runs_passes_over_the_lines_read_line_would_give) {
  // Runs of lines taken in place (one run, or several), between lines read
  // one by one: each run line is the line read_line would give without its
  // LF, the runs stop (taking nothing at all) before any line that would
  // not come whole, and refused lines then come from read_line as ever.
  // Lines of 77 to 80 and 157 to 160 bytes, stray CRs, CR CR LF, NULs and
  // Ctrl-Z, across blocks.
  std::mt19937 random(4242);
  const std::size_t long_lengths[] = {77, 78, 79, 80, 157, 158, 159, 160};
  const char alphabet[] = {'0', '1', '5', '9', ' ', '-', '+', 'a', '\x82', '\x1b'};
  int taken = 0;
  for (int round = 0; round < 48; ++round) {
    std::string bytes;
    const int lines = std::uniform_int_distribution<int>(0, 6000)(random);
    const bool odd_bytes = round % 3 != 0;  // every third round as the editor writes, CR LF only
    for (int i = 0; i < lines; ++i) {
      int kind = std::uniform_int_distribution<int>(0, 99)(random);
      std::size_t length = std::uniform_int_distribution<std::size_t>(0, 9)(random);
      if (kind < 3) length = long_lengths[random() % std::size(long_lengths)];
      std::string line(length, 'x');
      for (char& c : line) c = alphabet[random() % std::size(alphabet)];
      if (odd_bytes && kind >= 95) line.insert(line.size() / 2, 1, "\r\0\r"[kind % 3]);
      bytes += line;
      bytes += odd_bytes && kind == 90 ? "\r\r\n" : (odd_bytes && kind == 91 ? "\n" : "\r\n");
    }
    if (odd_bytes && round % 4 == 1) bytes.insert(bytes.size() * 3 / 4, 1, '\x1a');
    if (round % 5 == 2 && !bytes.empty()) bytes.pop_back();  // the last line without its LF
    for (int size : {80, 9}) {
      for (std::size_t piece : {std::size_t{65536}, std::size_t{1000}}) {
        SCOPED_TRACE(testing::Message()
                     << "round " << round << " size " << size << " piece " << piece);
        PieceSource source(bytes, piece);
        TextReader reader;
        reader.reset(&source);
        std::vector<std::string> got;
        std::vector<char> buffer(static_cast<std::size_t>(size));
        for (;;) {
          const std::size_t count = std::uniform_int_distribution<std::size_t>(1, 19)(random);
          const std::size_t most =
              random() % 2 == 0 ? 1 : std::uniform_int_distribution<std::size_t>(1, 40)(random);
          TextReader::LineRuns runs{};
          const std::size_t runs_taken = reader.take_line_runs(count, size, most, runs);
          ASSERT_LE(runs_taken, most);
          taken += static_cast<int>(runs_taken);
          for (std::size_t n = 0; n < runs_taken * count; ++n)
            got.emplace_back(std::string(runs.line(n)) + "\n");
          int length = reader.read_line(buffer.data(), size);
          if (length == 0) break;
          got.emplace_back(buffer.data(), static_cast<std::size_t>(length));
        }
        ASSERT_EQ(got, dos_fgets_lines(bytes, size));
      }
    }
  }
  EXPECT_GT(taken, 1000);  // the runs were not all refused
}

TEST(TextReader, a_read_error_ends_the_data_and_is_reported) {
  PieceSource source("first\nsecond\n", 4, 8);
  TextReader reader;
  reader.reset(&source);
  char buffer[80];
  EXPECT_EQ(reader.read_line(buffer, 80), 6);
  EXPECT_STREQ(buffer, "first\n");
  EXPECT_EQ(reader.read_line(buffer, 80), 2);  // "se", then the error
  EXPECT_EQ(reader.read_line(buffer, 80), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_TRUE(reader.failed());
}

TEST(TextReader, a_megabyte_line_without_line_feed_stays_in_pieces) {
  std::vector<std::string> lines = lines_of(std::string(1 << 20, 'z'), 4096);
  EXPECT_EQ(lines.size(), (std::size_t{1} << 20) / 79 + 1);
  EXPECT_EQ(lines.back().size(), (std::size_t{1} << 20) % 79);
}

}  // namespace
