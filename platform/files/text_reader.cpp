#include "platform/files/text_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/files/line_marks.h"

namespace platform {

TextReader::TextReader() = default;

void TextReader::reset(ByteSource* source) {
  // The buffers come with the first source, uncleared: every byte of them
  // is written before it is read. Each is made when missing: after an
  // allocation that failed (std::bad_alloc) the reader may be used again.
  source_ = nullptr;
  if (source != nullptr) make_buffers();
  source_ = source;
  indexed_size_ = 0;
  next_end_at_ = NONE;
  position_ = filled_ = 0;
  ended_ = failed_ = false;
}

void TextReader::make_buffers() {
  if (block_ == nullptr) block_.reset(new char[BLOCK_SIZE + PADDING]);
  if (line_feeds_ == nullptr) line_feeds_.reset(new uint64_t[BLOCK_WORDS + 1]);
  if (line_ends_ == nullptr) line_ends_.reset(new uint16_t[BLOCK_SIZE + 64]);
  if (long_lines_ == nullptr) long_lines_.reset(new uint16_t[BLOCK_SIZE]);
}

bool TextReader::refill() {
  position_ = filled_ = 0;
  indexed_size_ = 0;
  next_end_at_ = NONE;
  if (ended_ || source_ == nullptr) return false;
  long count = source_->read(block_.get(), BLOCK_SIZE);
  if (count <= 0) {
    ended_ = true;
    failed_ = count < 0;
    return false;
  }
  filled_ = static_cast<std::size_t>(count);
  // The padding after the data is read by the marking and past the end of
  // short lines: it holds zeros, never bytes of an older block.
  std::memset(block_.get() + filled_, 0, PADDING);
  mark_block();
  return filled_ > 0;
}

void TextReader::mark_block() {
  const line_marks::Result result =
      line_marks::mark_block(block_.get(), filled_, {line_feeds_.get(), line_ends_.get()});
  filled_ = result.data_size;
  // Ctrl-Z is the end of a DOS text file: nothing after it is data.
  if (result.stopped) ended_ = true;
  line_end_count_ = result.end_count;
  crs_only_before_lfs_ = result.clean;
}

int TextReader::read_line(char* buffer, int size) {
  char* out = buffer;
  char* const out_end = buffer + (size - 1);
  bool line_ended = false;
  while (!line_ended && out < out_end) {
    if (position_ == filled_ && !refill()) break;
    const char* in = block_.get() + position_;
    const char* const in_end = block_.get() + filled_;
    while (!line_ended && in < in_end && out < out_end) {
      char c = *in++;
      if (c == '\r') continue;  // text mode drops every CR, not only those before LF
      *out++ = c;
      line_ended = c == '\n';
    }
    position_ = static_cast<std::size_t>(in - block_.get());
  }
  *out = '\0';
  return static_cast<int>(out - buffer);
}

void TextReader::index_lines(int size) {
  const uint16_t* const ends = line_ends_.get();
  const std::size_t count = line_end_count_;

  // The lines that may not come whole from read_line: their LF stands more
  // than size - 1 bytes after the LF before (a CR among them is counted, so
  // a line of exactly size - 2 characters with its CR is among them too).
  const std::size_t limit = static_cast<std::size_t>(size) - 1;
  std::size_t longs = 0;
  auto check = [&](std::size_t line) {
    std::size_t previous = line == 0 ? 0 : std::size_t{ends[line - 1]} + 1;
    if (std::size_t{ends[line]} + 1 - previous > limit)
      long_lines_[longs++] = static_cast<uint16_t>(line);
  };
#if !defined(TOVIX_PLAIN_SCAN)
  if (limit >= 64) {
    // Past the first line, a line that long has more than 63 bytes without
    // LF before its own, and so holds a whole aligned half word (32 bytes)
    // without LF: only the line of the first LF after such a half can be
    // too long, and only those lines are looked at.
    if (count > 0) check(0);
    std::size_t checked = 0;  // the line looked at last
    const std::size_t words = (filled_ + 63) / 64;
    for (std::size_t word = 0; word < words; ++word) {
      const uint64_t feeds = line_feeds_[word];
      const bool low_empty = static_cast<uint32_t>(feeds) == 0;
      if (!low_empty && (feeds >> 32) != 0) continue;
      // The first LF after the empty half (the low one, or else the high one).
      const std::size_t after = 64 * word + (low_empty ? 32 : 64);
      const std::size_t line =
          static_cast<std::size_t>(std::lower_bound(ends + checked, ends + count, after) - ends);
      if (line == count) break;
      if (line != checked) check(line);
      checked = line;
    }
  } else
#endif
  {
    // Every line looked at, one by one.
    for (std::size_t line = 0; line < count; ++line) check(line);
  }
  long_line_count_ = longs;
  indexed_size_ = size;
  next_end_ = 0;
  next_long_ = 0;
  next_end_at_ = 0;
}

std::size_t TextReader::first_end_ahead() const {
  const uint16_t* const ends = line_ends_.get();
  std::size_t low = 0, high = line_end_count_;
  while (low < high) {
    std::size_t middle = (low + high) / 2;
    if (ends[middle] < position_)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

std::size_t TextReader::take_line_runs(std::size_t count, int size, std::size_t most,
                                       LineRuns& runs) {
  // At the end of the block the next one is read first, as read_line would.
  if (position_ >= filled_ && !refill()) return 0;
  if (!crs_only_before_lfs_) return 0;
  if (indexed_size_ != size) index_lines(size);
  std::size_t first = next_end_;
  if (next_end_at_ != position_) {  // moved by read_line
    first = first_end_ahead();
    next_long_ = 0;
  }
  while (next_long_ < long_line_count_ && long_lines_[next_long_] < first) ++next_long_;
  // Whole runs up to the end of the block's lines or to the first line
  // that may be too long, whichever comes first.
  const std::size_t last =
      next_long_ < long_line_count_ ? long_lines_[next_long_] : line_end_count_;
  const std::size_t taken = std::min((last - first) / count, most);
  if (taken == 0) return 0;
  runs = LineRuns{block_.get(), position_, line_ends_.get() + first};
  next_end_ = first + taken * count;
  position_ = std::size_t{line_ends_[next_end_ - 1]} + 1;
  next_end_at_ = position_;
  return taken;
}

}  // namespace platform
