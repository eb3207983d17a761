#include "platform/files/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/files/line_marks.h"

namespace platform {

// --- TextReader ---

TextReader::TextReader() = default;

void TextReader::reset(ByteSource* source) {
  // The buffers come with the first source, uncleared: every byte of them
  // is written before it is read.
  if (source != nullptr && block_ == nullptr) {
    block_.reset(new char[BLOCK_SIZE + PADDING]);
    line_feeds_.reset(new uint64_t[BLOCK_WORDS + 1]);
    returns_.reset(new uint64_t[BLOCK_WORDS + 1]);
    line_ends_.reset(new uint16_t[BLOCK_SIZE + 64]);
    long_lines_.reset(new uint16_t[BLOCK_SIZE]);
  }
  source_ = source;
  cursor_word_ = NO_WORD;
  indexed_size_ = 0;
  next_end_at_ = NO_WORD;
  position_ = filled_ = 0;
  ended_ = failed_ = false;
}

bool TextReader::refill() {
  position_ = filled_ = 0;
  cursor_word_ = NO_WORD;
  indexed_size_ = 0;
  next_end_at_ = NO_WORD;
  if (ended_ || source_ == nullptr) return false;
  long count = source_->read(block_.get(), BLOCK_SIZE);
  if (count <= 0) {
    ended_ = true;
    failed_ = count < 0;
    return false;
  }
  filled_ = static_cast<std::size_t>(count);
  // The padding after the data is read by the marking and by the fixed
  // copies of short lines: it holds zeros, never bytes of an older block.
  std::memset(block_.get() + filled_, 0, PADDING);
  mark_block();
  return filled_ > 0;
}

void TextReader::mark_block() {
  const line_marks::Result result =
      line_marks::mark_block(block_.get(), filled_, {line_feeds_.get(), returns_.get(), line_ends_.get()});
  filled_ = result.data_size;
  // Ctrl-Z is the end of a DOS text file: nothing after it is data.
  if (result.stopped) ended_ = true;
  line_end_count_ = result.end_count;
  clean_ = result.clean;
}

namespace {

// Stores a line of length bytes from the block, its LF and a terminating
// zero, in out; returns the bytes stored. With room for it (fixed_copy), a
// short line is copied as 16 bytes at once.
inline int store_line(char* out, const char* from, std::size_t length, bool fixed_copy) {
  std::memcpy(out, from, length < 16 && fixed_copy ? 16 : length);
  out[length] = '\n';
  out[length + 1] = '\0';
  return static_cast<int>(length + 1);
}

}  // namespace

void TextReader::index_lines(int size) {
  static_assert(BLOCK_SIZE <= 32768, "positions in the block are compared as signed 16-bit numbers");
  const std::size_t words = (filled_ + 63) / 64;
  uint16_t* const ends = line_ends_.get();
  const std::size_t count = line_end_count_;

  // The lines that may not come whole from read_line: their LF stands more
  // than size - 1 bytes after the LF before (a CR among them is counted, so
  // a line of exactly size - 2 characters with its CR is among them too).
  const std::size_t limit = static_cast<std::size_t>(size) - 1;
  std::size_t longs = 0;
  auto check = [&](std::size_t line) {
    std::size_t previous = line == 0 ? 0 : std::size_t{ends[line - 1]} + 1;
    if (std::size_t{ends[line]} + 1 - previous > limit) long_lines_[longs++] = static_cast<uint16_t>(line);
  };
  // Usually no line comes near the limit: when every 32 bytes of the block
  // (aligned) hold an LF, no two LFs stand 64 bytes apart.
  bool lines_short = limit >= 64;
  for (std::size_t word = 0; word < words && lines_short; ++word) {
    lines_short = static_cast<uint32_t>(line_feeds_[word]) != 0 && (line_feeds_[word] >> 32) != 0;
  }
  std::size_t line = lines_short ? count : 0;
  if (line < count) check(line++);
#if defined(__SSE2__)
  if (limit < 32767) {
    const __m128i most = _mm_set1_epi16(static_cast<int16_t>(limit));
    for (; line + 8 <= count; line += 8) {
      __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends + line));
      __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends + line - 1));
      if (_mm_movemask_epi8(_mm_cmpgt_epi16(_mm_sub_epi16(here, before), most)) != 0) {
        for (std::size_t i = line; i < line + 8; ++i) check(i);
      }
    }
  }
#endif
  for (; line < count; ++line) check(line);
  long_line_count_ = longs;
  indexed_size_ = size;
  next_end_ = 0;
  next_long_ = 0;
  next_long_line_ = longs > 0 ? long_lines_[0] : NO_WORD;
  next_end_at_ = 0;
}

int TextReader::clean_lines(char* const* buffers, int* lengths, int count, int size) {
  // In a clean block the only CR a line can hold is the one before its LF,
  // and a line may run on into the next words of the block freely.
  const char* const block = block_.get();
  const uint64_t* const feeds_of = line_feeds_.get();
  const std::size_t words = (filled_ + 63) / 64;
  const std::size_t limit = static_cast<std::size_t>(size);
  const bool fixed_copy = limit > 16;
  std::size_t position = position_;
  std::size_t cursor = cursor_word_;
  uint64_t feeds = cursor_feeds_;
  if (cursor != position / 64) {
    cursor = position / 64;
    feeds = cursor < words ? feeds_of[cursor] & (~uint64_t{0} << (position % 64)) : 0;
  }
  int done = 0;
  for (; done < count; ++done) {
    while (feeds == 0 && cursor + 1 < words) feeds = feeds_of[++cursor];
    if (feeds == 0) break;  // the line goes on in the next block
    const std::size_t line_feed = cursor * 64 + static_cast<std::size_t>(__builtin_ctzll(feeds));
    std::size_t length = line_feed - position;
    length -= static_cast<std::size_t>(length > 0 && block[line_feed - 1] == '\r');
    if (length + 2 > limit) break;  // a piece of a long line
    lengths[done] = store_line(buffers[done], block + position, length, fixed_copy);
    position = line_feed + 1;
    feeds &= feeds - 1;
  }
  position_ = position;
  cursor_word_ = cursor;
  cursor_feeds_ = feeds;
  return done;
}

int TextReader::read_lines(char* const* buffers, int* lengths, int count, int size) {
  if (clean_) return clean_lines(buffers, lengths, count, size);
  // quick_line over several lines, its state in registers.
  const char* const block = block_.get();
  const uint64_t* const feeds_of = line_feeds_.get();
  const uint64_t* const returns_of = returns_.get();
  std::size_t position = position_;
  std::size_t cursor = cursor_word_;
  uint64_t feeds = cursor_feeds_;
  const std::size_t limit = static_cast<std::size_t>(size);
  const std::size_t filled = filled_;
  const bool fixed_copy = limit > 16;
  int done = 0;
  for (; done < count && position < filled; ++done) {
    const std::size_t start = position;
    const std::size_t word = start / 64;
    if (cursor != word) {
      feeds = feeds_of[word] & (~uint64_t{0} << (start % 64));
      cursor = word;
    }
    char* out = buffers[done];
    if (feeds == 0) {  // the LF lies in a later word
      position_ = start;
      int length = window_line(out, size);
      if (length < 0) break;
      lengths[done] = length;
      position = position_;
      cursor = NO_WORD;
      continue;
    }
    const std::size_t line_feed = word * 64 + static_cast<std::size_t>(__builtin_ctzll(feeds));
    std::size_t length = line_feed - start;
    // Only a CR right before the LF may be dropped here; any other CR is
    // left to read_line.
    const uint64_t returns =
        returns_of[word] & (~uint64_t{0} << (start % 64)) & ((uint64_t{1} << (line_feed % 64)) - 1);
    if (returns != 0) {
      if (returns != uint64_t{1} << ((line_feed - 1) % 64)) break;
      --length;
    }
    if (length + 2 > limit) break;
    lengths[done] = store_line(out, block + start, length, fixed_copy);
    position = line_feed + 1;
    feeds &= feeds - 1;
  }
  position_ = position;
  cursor_word_ = cursor;
  cursor_feeds_ = feeds;
  return done;
}

int TextReader::window_line(char* buffer, int size) {
  const std::size_t start = position_;
  const std::size_t word = start / 64;
  const unsigned shift = start % 64;
  // The marks of the 64 bytes from start on, from two words.
  const uint64_t feeds = (line_feeds_[word] >> shift) | ((line_feeds_[word + 1] << 1) << (63 - shift));
  if (feeds == 0) return -1;
  const uint64_t returns = (returns_[word] >> shift) | ((returns_[word + 1] << 1) << (63 - shift));
  const unsigned before = static_cast<unsigned>(__builtin_ctzll(feeds));  // bytes before the LF
  const uint64_t dropped = returns & ((uint64_t{1} << before) - 1);
  std::size_t length = before;
  if (dropped != 0) {
    if (dropped != uint64_t{1} << (before - 1)) return -1;  // a CR other than that of CR LF
    --length;
  }
  if (length + 2 > static_cast<std::size_t>(size)) return -1;
  std::memcpy(buffer, block_.get() + start, length);
  buffer[length] = '\n';
  buffer[length + 1] = '\0';
  position_ = start + before + 1;
  cursor_word_ = NO_WORD;
  return static_cast<int>(length + 1);
}

int TextReader::slow_line(char* buffer, int size) {
  cursor_word_ = NO_WORD;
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

// --- DosFile ---

DosFile::DosFile() = default;

DosFile::~DosFile() { close(); }

namespace {

// O_NONBLOCK: opening a FIFO without a writer must not hang the program.
// On the regular file that is kept it changes nothing, so it stays set.
int open_for_reading(const std::string& name) { return ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

}  // namespace

Status DosFile::open(const std::string& name) {
  close();
  name_ = name;
  status_ = Status();
  read_failed_ = false;
  // The name as typed first; only a missing name is looked for in another case.
  int fd = open_for_reading(name);
  if (fd < 0 && errno == ENOENT) {
    std::string found = resolve_dos_name(name);
    if (found != name) fd = open_for_reading(found);
    else errno = ENOENT;
  }
  if (fd < 0) {
    status_ = Status::from_errno(name, errno);
    return status_;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    status_ = Status(Status::Kind::OTHER, name, std::strerror(errno));
    ::close(fd);
    return status_;
  }
  if (!S_ISREG(info.st_mode)) {
    status_ = Status(Status::Kind::NOT_A_FILE, name,
                     S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "Not a regular file");
    ::close(fd);
    return status_;
  }
  fd_ = fd;
  text_.reset(this);
  return status_;
}

void DosFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  text_.reset(nullptr);
}

long DosFile::read(char* data, std::size_t size) {
  if (fd_ < 0) return 0;
  ssize_t count;
  do {
    count = ::read(fd_, data, size);
  } while (count < 0 && errno == EINTR);
  if (count < 0 && !read_failed_) {
    read_failed_ = true;
    status_ = Status(Status::Kind::OTHER, name_, std::strerror(errno));
  }
  return static_cast<long>(count);
}

std::size_t DosFile::read_binary(char* data, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    long count = read(data + total, size - total);
    if (count <= 0) break;
    total += static_cast<std::size_t>(count);
  }
  return total;
}

bool DosFile::seek(long offset) {
  if (fd_ < 0 || ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
  text_.reset(this);
  return true;
}

}  // namespace platform
