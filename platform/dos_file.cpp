#include "platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  auto [directory, base] = split_directory(name);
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
    auto [directory, pattern] = split_directory(argument);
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

TextReader::TextReader() : block_(new char[BLOCK_SIZE]) {}

void TextReader::reset(ByteSource* source) {
  source_ = source;
  position_ = filled_ = 0;
  ended_ = failed_ = false;
}

bool TextReader::refill() {
  position_ = filled_ = 0;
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
  return filled_ > 0;
}

namespace {

// Eight bytes at a time: the bytes of a word as a number, lowest address in
// the low byte, and a mark in the top bit of each byte equal to value. Only
// the lowest mark is sure (a borrow can mark a byte above a true match);
// that is the only one used.
constexpr uint64_t ONES = 0x0101010101010101ull;
constexpr uint64_t TOPS = 0x8080808080808080ull;

uint64_t load_word(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

uint64_t marks_of(uint64_t word, unsigned char value) {
  uint64_t diff = word ^ (ONES * value);
  return (diff - ONES) & ~diff & TOPS;
}

constexpr bool WORDS_LITTLE_ENDIAN = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

}  // namespace

int TextReader::read_line(char* buffer, int size) {
  char* out = buffer;
  char* const out_end = buffer + (size - 1);
  for (;;) {
    if (position_ == filled_ && !refill()) break;
    const char* in = block_.get() + position_;
    const char* const in_end = block_.get() + filled_;
    bool line_ended = false;
    // Whole words while both sides have room; the bytes loop does the rest,
    // and keeps the 79-byte limit exact.
    while (WORDS_LITTLE_ENDIAN && in_end - in >= 8 && out_end - out >= 8) {
      uint64_t word = load_word(in);
      uint64_t marks = marks_of(word, '\n') | marks_of(word, '\r');
      std::memcpy(out, &word, sizeof word);
      if (marks == 0) {
        in += 8;
        out += 8;
        continue;
      }
      int before = __builtin_ctzll(marks) >> 3;  // bytes before the first LF or CR
      in += before;
      out += before;
      // A CR is dropped, wherever it stands; CR LF is the usual line end.
      if (*in == '\r' && in + 1 < in_end && in[1] == '\n') ++in;
      if (*in++ == '\n') {
        *out++ = '\n';
        line_ended = true;
        break;
      }
    }
    while (!line_ended && in < in_end && out < out_end) {
      char c = *in++;
      if (c == '\r') continue;
      *out++ = c;
      line_ended = c == '\n';
    }
    position_ = static_cast<std::size_t>(in - block_.get());
    if (line_ended || out == out_end) break;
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
