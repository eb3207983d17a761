// DOS-style files on Linux: names found without regard to case, the start-up's
// wildcard expansion, and the reading of catalogue files as DOS reads them:
// a binary header, then text mode (CR bytes dropped, Ctrl-Z ends the data).
#ifndef PLATFORM_DOS_FILE_H_
#define PLATFORM_DOS_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/status.h"

namespace platform {

// The name as typed when a file of exactly that name exists; else the one
// entry of its directory whose name matches it without regard to ASCII case
// (the directories on the way found the same way); else the name as typed.
std::string resolve_dos_name(const std::string& name);

// True when name matches pattern as DOS matches a wildcard: '*' stands for
// any run of characters, '?' for exactly one (a whole UTF-8 sequence counts
// as one character), every other character stands for itself without regard
// to ASCII case.
bool wildcard_matches(std::string_view pattern, std::string_view name);

// The start-up's expansion of the command line. Every argument that holds
// '*' or '?' in its last path component is replaced by the names of the
// regular files of that directory that match it, hidden files (a leading
// '.') excluded, in byte order, each prefixed with the directory part of the
// pattern as typed. An argument without wildcards, or one that matches
// nothing, stays as it was typed.
std::vector<std::string> expand_wildcards(const std::vector<std::string>& arguments);

// Where the bytes of an open file come from; tests put a fake here to force
// read errors and short reads.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to size bytes into data. Returns the count, 0 at the end of the
  // file, -1 on a read error.
  virtual long read(char* data, std::size_t size) = 0;
};

// Lines of a text-mode stream, as the DOS C library's fgets gives them: every
// CR byte is dropped wherever it stands, a 0x1A byte ends the data as if the
// file ended there, and a line ends after its LF. Memory is one fixed block
// whatever the length of a line or of the file.
class TextReader {
 public:
  TextReader();

  // Starts reading from source (nullptr: nothing to read). The reader does
  // not own the source, which must stay alive while the reader uses it.
  void reset(ByteSource* source);

  // Stores at most size - 1 bytes and a terminating zero in buffer: the next
  // line up to and including its LF, or the first size - 1 bytes of a longer
  // line (the rest comes with the next call). Returns the number of bytes
  // stored (NUL bytes of the line included); 0 at the end of the data or
  // after a read error, leaving buffer empty.
  // REQUIRES: size >= 2.
  int read_line(char* buffer, int size);

  // Reads up to count lines as read_line would, line i into buffers[i] (each
  // of size bytes) with its stored length in lengths[i], for as long as the
  // lines are the usual short ones that need no byte-by-byte look; each of
  // those ends in its LF. Returns how many it read; the caller reads the
  // rest with read_line.
  int read_lines(char* const* buffers, int* lengths, int count, int size);

  // Lines handed out in place by take_lines: line i (0 to count - 1) as
  // read_line would give it, without its LF and the CR before it.
  struct LineRun {
    // Bytes that may be read from the start of any line of the run, past
    // its end if it is shorter (those bytes are not part of it).
    static constexpr std::size_t READABLE = 16;
    const char* block;
    std::size_t first;      // where line 0 begins in block
    const uint16_t* ends;   // ends[i]: where the LF of line i stands
    std::string_view line(std::size_t i) const {
      std::size_t begin = i == 0 ? first : std::size_t{ends[i - 1]} + 1;
      std::size_t end = ends[i];
      if (end > begin && block[end - 1] == '\r') --end;
      return {block + begin, end - begin};
    }
  };

  // Takes the next count lines without copying them, for a caller that
  // looks at a few lines and passes over the rest: when all of them stand
  // in the block at hand, each ending in its LF, none holding a CR but the
  // one right before its LF, and each short enough to come whole from
  // read_line(buffer, size), sets run to them, moves past them and returns
  // true. Otherwise returns false and takes nothing: read those lines with
  // read_line. The run stays valid until the next read.
  // REQUIRES: 1 <= count; 2 <= size.
  bool take_lines(std::size_t count, int size, LineRun& run);

  // Several runs of count lines each, one after the other, as take_lines
  // would take them one by one.
  struct LineRuns {
    const char* block;
    std::size_t first;     // where line 0 of run 0 begins in block
    const uint16_t* ends;  // where the LFs of the runs stand, count a run
    std::size_t count;
    LineRun run(std::size_t r) const {
      return {block, r == 0 ? first : std::size_t{ends[r * count - 1]} + 1, ends + r * count};
    }
  };

  // Takes up to most runs of count lines, as many as take_lines would
  // take one after the other before it first refused, and returns how many
  // (0: read the next lines with read_line). The runs stay valid until the
  // next read. REQUIRES: 1 <= count; 2 <= size.
  std::size_t take_line_runs(std::size_t count, int size, std::size_t most, LineRuns& runs);

  // A read error has ended the data.
  bool failed() const { return failed_; }

 private:
  bool refill();
  // Marks the LF and CR bytes of the block in line_feeds_ and returns_ and
  // the LFs in line_ends_, and ends the data at a Ctrl-Z, in one pass.
  void mark_block();
  // The next line when its LF lies within 64 bytes in the block, it needs
  // no CR dropped but the one before its LF, and it fits size; else -1 and
  // nothing is taken. Most lines of a catalogue go this way.
  int quick_line(char* buffer, int size);
  // quick_line for a line whose LF lies in the next word.
  int window_line(char* buffer, int size);
  // read_lines in a block whose CRs all stand right before LFs.
  int clean_lines(char* const* buffers, int* lengths, int count, int size);
  // Any line, byte by byte across blocks.
  int slow_line(char* buffer, int size);
  // Fills long_lines_ for take_lines with lines too long for a buffer of
  // size bytes.
  void index_lines(int size);

  static constexpr std::size_t BLOCK_SIZE = 32 * 1024;
  static constexpr std::size_t BLOCK_WORDS = BLOCK_SIZE / 64;
  static constexpr std::size_t PADDING = 64;  // zeros after the data (LineRun::READABLE, the marking)
  ByteSource* source_ = nullptr;
  // The buffers, made at the first reset with a source.
  std::unique_ptr<char[]> block_;  // BLOCK_SIZE bytes and PADDING
  // One bit per byte of the block, 64 bytes a word, and a word of zeros
  // after the last: where LF and CR stand.
  std::unique_ptr<uint64_t[]> line_feeds_;
  std::unique_ptr<uint64_t[]> returns_;
  std::size_t position_ = 0;  // next byte of block_ to hand out
  static constexpr std::size_t NO_WORD = ~std::size_t{0};
  std::size_t cursor_word_ = NO_WORD;  // the word whose LFs cursor_feeds_ holds
  uint64_t cursor_feeds_ = 0;         // its LFs at or after position_
  std::size_t filled_ = 0;    // bytes of block_ that hold data
  bool clean_ = false;        // every CR of the block stands right before an LF
  // For take_lines: where each LF of the block stands, in order (made by
  // mark_block), and which of those
  // end a line that may be too long for the buffer size asked for (its LF more than size - 1 bytes
  // after the LF before it, or after the start of the block).
  std::unique_ptr<uint16_t[]> line_ends_;   // BLOCK_SIZE entries and 64 of slack
  std::unique_ptr<uint16_t[]> long_lines_;  // positions in line_ends_, ascending
  std::size_t line_end_count_ = 0;
  std::size_t long_line_count_ = 0;
  int indexed_size_ = 0;          // the size line_ends_ was made for; 0: not made
  std::size_t next_end_ = 0;      // the first entry of line_ends_ at or after position_...
  std::size_t next_end_at_ = ~std::size_t{0};  // ...when position_ is this
  std::size_t next_long_ = 0;     // the first entry of long_lines_ not below next_end_...
  std::size_t next_long_line_ = NO_WORD;  // ...and what it holds (NO_WORD: none left)
  bool ended_ = false;        // end of file, Ctrl-Z or error seen
  bool failed_ = false;
};

inline int TextReader::quick_line(char* buffer, int size) {
  const std::size_t start = position_;
  const std::size_t word = start / 64;
  // The LFs still ahead in the word of start: kept from the line before
  // when it ended in the same word, so that most lines need no look-up.
  uint64_t feeds = cursor_feeds_;
  if (cursor_word_ != word) feeds = line_feeds_[word] & (~uint64_t{0} << (start % 64));
  if (feeds == 0) return window_line(buffer, size);
  const std::size_t line_feed = word * 64 + static_cast<std::size_t>(__builtin_ctzll(feeds));
  const uint64_t returns =
      returns_[word] & (~uint64_t{0} << (start % 64)) & ((uint64_t{1} << (line_feed % 64)) - 1);
  std::size_t length = line_feed - start;  // bytes before the LF
  if (returns != 0) {
    if (returns != uint64_t{1} << ((line_feed - 1) % 64)) return -1;  // a CR other than that of CR LF
    --length;
  }
  if (length + 2 > static_cast<std::size_t>(size)) return -1;  // a piece of a long line
  const char* line = block_.get() + start;
  if (length < 16 && size > 16) {
    std::memcpy(buffer, line, 16);  // the block has padding; one fixed copy beats a call
  } else {
    std::memcpy(buffer, line, length);
  }
  buffer[length] = '\n';
  buffer[length + 1] = '\0';
  position_ = line_feed + 1;
  cursor_word_ = word;
  cursor_feeds_ = feeds & (feeds - 1);
  return static_cast<int>(length + 1);
}

inline std::size_t TextReader::take_line_runs(std::size_t count, int size, std::size_t most, LineRuns& runs) {
  if (!clean_ || position_ >= filled_) return 0;
  if (indexed_size_ != size) index_lines(size);
  const uint16_t* const ends = line_ends_.get();
  std::size_t first = next_end_;
  if (next_end_at_ != position_) {
    // Moved by read_line: find the first LF from here on.
    std::size_t low = 0, high = line_end_count_;
    while (low < high) {
      std::size_t middle = (low + high) / 2;
      if (ends[middle] < position_) low = middle + 1;
      else high = middle;
    }
    first = low;
    next_long_ = 0;
    next_long_line_ = long_line_count_ > 0 ? long_lines_[0] : NO_WORD;
  }
  while (next_long_line_ < first) {
    ++next_long_;
    next_long_line_ = next_long_ < long_line_count_ ? long_lines_[next_long_] : NO_WORD;
  }
  // Whole runs up to the end of the block's lines or to the first line
  // that may be too long, whichever comes first.
  const std::size_t last = next_long_line_ < line_end_count_ ? next_long_line_ : line_end_count_;
  std::size_t taken = (last - first) / count;
  if (taken > most) taken = most;
  if (taken == 0) return 0;
  runs = LineRuns{block_.get(), position_, ends + first, count};
  next_end_ = first + taken * count;
  position_ = std::size_t{ends[next_end_ - 1]} + 1;
  next_end_at_ = position_;
  cursor_word_ = NO_WORD;
  return taken;
}

inline bool TextReader::take_lines(std::size_t count, int size, LineRun& run) {
  LineRuns runs;
  if (take_line_runs(count, size, 1, runs) == 0) return false;
  run = runs.run(0);
  return true;
}

inline int TextReader::read_line(char* buffer, int size) {
  if (position_ < filled_) {
    int length = quick_line(buffer, size);
    if (length >= 0) return length;
  }
  return slow_line(buffer, size);
}

// A catalogue file opened for reading: its header in binary mode, its
// records in text mode. Only regular files open; a directory, a FIFO or a
// device is refused (and a FIFO never blocks the open).
class DosFile : public ByteSource {
 public:
  DosFile();
  ~DosFile() override;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // Opens name, closing any file open before: the name as typed, or when no
  // such file exists, as resolve_dos_name finds it. The failure's kind is
  // NOT_FOUND, NOT_A_FILE, DENIED or OTHER, its context the name as given.
  Status open(const std::string& name);
  void close();
  bool is_open() const { return fd_ >= 0; }
  // How the last open, or the first read that failed since, went.
  const Status& status() const { return status_; }
  // Why the last open or a read since failed, as strerror gives it; empty
  // while nothing has failed.
  const std::string& reason() const { return status_.reason(); }

  // Binary reading: reads up to size bytes, retrying short reads. Returns the
  // count; less than size at the end of the file or on a read error. Before
  // any text reading it reads from the start of the file, and text reading
  // then goes on right after the bytes it read (the file is read once).
  std::size_t read_binary(char* data, std::size_t size);

  // Positions the file offset bytes from its start; text reading goes on
  // from there. False when the file cannot be positioned.
  bool seek(long offset);

  // Text-mode reading: TextReader::read_line on this file.
  int read_line(char* buffer, int size) { return text_.read_line(buffer, size); }
  int read_lines(char* const* buffers, int* lengths, int count, int size) {
    return text_.read_lines(buffers, lengths, count, size);
  }

  bool take_lines(std::size_t count, int size, TextReader::LineRun& run) {
    return text_.take_lines(count, size, run);
  }
  std::size_t take_line_runs(std::size_t count, int size, std::size_t most, TextReader::LineRuns& runs) {
    return text_.take_line_runs(count, size, most, runs);
  }

  // A read error has happened on this file since it was opened.
  bool failed() const { return read_failed_ || text_.failed(); }

  // ByteSource: the raw bytes at the file offset.
  long read(char* data, std::size_t size) override;

 private:
  int fd_ = -1;
  bool read_failed_ = false;
  std::string name_;
  Status status_;
  TextReader text_;
};

}  // namespace platform

#endif  // PLATFORM_DOS_FILE_H_
