#include "platform/dos_file.h"

#include <dirent.h>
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

namespace platform {
namespace {

constexpr char CTRL_Z = 0x1A;

char fold_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_without_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
  }
  return true;
}

bool exists(const std::string& name) {
  struct stat info;
  return ::lstat(name.c_str(), &info) == 0;
}

bool is_regular_file(const std::string& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Bytes of the character at name[at]: a UTF-8 lead byte takes its
// continuation bytes along, anything else is one byte.
std::size_t character_length(std::string_view name, std::size_t at) {
  std::size_t length = 1;
  if (static_cast<unsigned char>(name[at]) >= 0xC0) {
    while (length < 4 && at + length < name.size() &&
           (static_cast<unsigned char>(name[at + length]) & 0xC0) == 0x80) {
      ++length;
    }
  }
  return length;
}

bool has_wildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// Splits "dir/sub/name" into "dir/sub/" (as typed, with its slash) and "name".
std::pair<std::string, std::string> split_directory(const std::string& name) {
  std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return {"", name};
  return {name.substr(0, slash + 1), name.substr(slash + 1)};
}

// Names of the entries of directory (a prefix as typed; empty for the
// current directory) for which keep() holds.
template <typename Keep>
std::vector<std::string> directory_entries(const std::string& directory, Keep keep) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = ::readdir(listing)) {
    std::string entry_name = entry->d_name;
    if (entry_name != "." && entry_name != ".." && keep(entry_name)) names.push_back(entry_name);
  }
  ::closedir(listing);
  return names;
}

}  // namespace

std::string resolve_dos_name(const std::string& name) {
  if (name.empty() || exists(name)) return name;
  // Named parts, not a structured binding: the lambda below captures them,
  // which clang 14 does not allow of a binding.
  auto parts = split_directory(name);
  std::string& directory = parts.first;
  const std::string& base = parts.second;
  if (base.empty() || base == "." || base == "..") return name;
  // The directories on the way are found without regard to case as well.
  std::size_t last = directory.find_last_not_of('/');
  if (last != std::string::npos) {
    directory = resolve_dos_name(directory.substr(0, last + 1)) + directory.substr(last + 1);
  }
  std::vector<std::string> matches =
      directory_entries(directory, [&](const std::string& entry) { return same_without_case(entry, base); });
  return matches.size() == 1 ? directory + matches.front() : name;
}

bool wildcard_matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += character_length(name, n);
    } else if (p < pattern.size() && fold_ascii(pattern[p]) == fold_ascii(name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // Let the last '*' take one more character and try again from there.
      p = star + 1;
      resume += character_length(name, resume);
      n = resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> expand_wildcards(const std::vector<std::string>& arguments) {
  std::vector<std::string> expanded;
  for (const std::string& argument : arguments) {
    const auto parts = split_directory(argument);
    const std::string& directory = parts.first;
    const std::string& pattern = parts.second;
    if (!has_wildcard(pattern)) {
      expanded.push_back(argument);
      continue;
    }
    std::vector<std::string> names = directory_entries(directory, [&](const std::string& entry) {
      return entry[0] != '.' && wildcard_matches(pattern, entry) && is_regular_file(directory + entry);
    });
    if (names.empty()) {
      expanded.push_back(argument);
      continue;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& entry : names) expanded.push_back(directory + entry);
  }
  return expanded;
}

// --- TextReader ---

TextReader::TextReader()
    : block_(new char[BLOCK_SIZE + 64]()),
      line_feeds_(new uint64_t[BLOCK_WORDS + 1]()),
      returns_(new uint64_t[BLOCK_WORDS + 1]()),
      line_ends_(new uint16_t[BLOCK_SIZE + 64]()),
      long_lines_(new uint16_t[BLOCK_SIZE]()) {}

void TextReader::reset(ByteSource* source) {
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
  // Ctrl-Z is the end of a DOS text file: nothing after it is data.
  if (const void* end = std::memchr(block_.get(), CTRL_Z, filled_)) {
    filled_ = static_cast<std::size_t>(static_cast<const char*>(end) - block_.get());
    ended_ = true;
  }
  mark_block();
  return filled_ > 0;
}

namespace {


}  // namespace

namespace {

#if defined(__SSE2__)
// For each byte value, the positions of its set bits (lowest first, the
// rest zero) and how many there are: the LF positions of a block are
// written eight bytes of it at a time.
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

void TextReader::mark_block() {
  std::size_t words = (filled_ + 63) / 64;
  const char* block = block_.get();
#if defined(__SSE2__)
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  // The LF positions for take_lines are written on the way: eight for
  // each 8 bytes, whether they hold that many LFs or not; those past the
  // last LF are overwritten by the next ones (line_ends_ has slack).
  uint16_t* const ends = line_ends_.get();
  std::size_t count = 0;
  __m128i base = _mm_setzero_si128();
  const __m128i eight = _mm_set1_epi16(8);
  for (std::size_t word = 0; word < words; ++word) {
    uint64_t feeds = 0, returns = 0;
    for (int part = 0; part < 4; ++part) {
      // Each 16 bytes loaded once for both marks.
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 64 * word + 16 * part));
      const auto marks = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, line_feed)));
      feeds |= static_cast<uint64_t>(marks) << (16 * part);
      for (uint32_t half : {marks & 0xFF, marks >> 8}) {
        const __m128i offsets = _mm_load_si128(reinterpret_cast<const __m128i*>(BIT_POSITIONS.positions[half]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ends + count), _mm_add_epi16(offsets, base));
        count += BIT_POSITIONS.counts[half];
        base = _mm_add_epi16(base, eight);
      }
      returns |= static_cast<uint64_t>(static_cast<uint32_t>(
                     _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, carriage_return))))
                 << (16 * part);
    }
    line_feeds_[word] = feeds;
    returns_[word] = returns;
  }
  // Old bytes in the padding past the data are no LFs.
  while (count > 0 && ends[count - 1] >= filled_) --count;
  line_end_count_ = count;
#else
  for (std::size_t word = 0; word < words; ++word) {
    uint64_t feeds = 0, returns = 0;
    for (std::size_t bit = 0; bit < 64; ++bit) {
      feeds |= static_cast<uint64_t>(block[64 * word + bit] == '\n') << bit;
      returns |= static_cast<uint64_t>(block[64 * word + bit] == '\r') << bit;
    }
    line_feeds_[word] = feeds;
    returns_[word] = returns;
  }
#endif
  // The padding past the data may hold old bytes: they mark nothing.
  if (std::size_t used = filled_ % 64; used != 0) {
    uint64_t keep = (uint64_t{1} << used) - 1;
    line_feeds_[words - 1] &= keep;
    returns_[words - 1] &= keep;
  }
  line_feeds_[words] = returns_[words] = 0;
  // Clean: each CR is followed by an LF (CR LF line ends only). A CR that
  // is the last byte of the block does not count: its line has no LF in
  // this block, and such a line is read byte by byte.
  const std::size_t used = filled_ % 64;
  const uint64_t in_data = used == 0 ? ~uint64_t{0} : (uint64_t{1} << used) - 1;  // of the last word
  uint64_t stray = 0, carry = 0;
  for (std::size_t word = 0; word < words; ++word) {
    uint64_t after_returns = ((returns_[word] << 1) | carry) & ~line_feeds_[word];
    if (word + 1 == words) after_returns &= in_data;
    stray |= after_returns;
    carry = returns_[word] >> 63;
  }
  clean_ = stray == 0;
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
#if !defined(__SSE2__)
  // (With SSE2 mark_block has written them.)
  std::size_t found = 0;
  for (std::size_t word = 0; word < words; ++word) {
    for (uint64_t feeds = line_feeds_[word]; feeds != 0; feeds &= feeds - 1) {
      ends[found++] = static_cast<uint16_t>(word * 64 + static_cast<std::size_t>(__builtin_ctzll(feeds)));
    }
  }
  line_end_count_ = found;
#endif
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

OpenError DosFile::open(const std::string& name) {
  close();
  message_.clear();
  read_failed_ = false;
  std::string found = resolve_dos_name(name);
  // O_NONBLOCK: opening a FIFO without a writer must not hang the program.
  int fd = ::open(found.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    message_ = name + ": " + std::strerror(error);
    if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG) return OpenError::not_found;
    if (error == EACCES || error == EPERM) return OpenError::denied;
    return OpenError::other;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    message_ = name + ": not a regular file";
    return OpenError::not_a_file;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  text_.reset(this);
  return OpenError::none;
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
  if (count < 0) read_failed_ = true;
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
