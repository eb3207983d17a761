// DOS-style files on Linux: names found without regard to case, the start-up's
// wildcard expansion, and the reading of catalogue files as DOS reads them:
// a binary header, then text mode (CR bytes dropped, Ctrl-Z ends the data).
#ifndef PLATFORM_DOS_FILE_H_
#define PLATFORM_DOS_FILE_H_

#include <cstddef>
#include <cstdint>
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
//
// Two ways to read: read_line, the plain one, byte by byte as fgets does;
// and take_line_runs, the fast one, which hands out runs of lines in place
// when they need no byte-by-byte look. The tests hold the two to the same
// lines.
class TextReader {
 public:
  // What the reader reads at once: the largest block whose positions, and
  // the marking's 64 bytes of slack after them, fit 16 bits.
  static constexpr std::size_t BLOCK_SIZE = 64 * 1024 - 64;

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

  // Lines handed out in place by take_line_runs: line n (0 to runs x count
  // - 1, run after run) as read_line would give it, without its LF and the
  // CR before it.
  struct LineRuns {
    // Bytes that may be read from the start of any line, past its end if it
    // is shorter (those bytes are not part of it).
    static constexpr std::size_t READABLE = 16;
    const char* block;
    std::size_t first;     // where line 0 begins in block
    const uint16_t* ends;  // ends[n]: where the LF of line n stands
    std::string_view line(std::size_t n) const {
      std::size_t begin = n == 0 ? first : std::size_t{ends[n - 1]} + 1;
      std::size_t end = ends[n];
      if (end > begin && block[end - 1] == '\r') --end;
      return {block + begin, end - begin};
    }
    // The lines from line n on: line 0 of the result is line n of these.
    LineRuns from(std::size_t n) const { return {block, n == 0 ? first : std::size_t{ends[n - 1]} + 1, ends + n}; }
  };

  // Takes up to most runs of count lines each without copying them, for a
  // caller that looks at a few lines and passes over the rest. A run is
  // taken when all its lines stand in the block at hand, each ending in its
  // LF, none holding a CR but the one right before its LF, and each short
  // enough to come whole from read_line(buffer, size). Sets runs to the runs
  // taken, moves past them and returns how many; 0 takes nothing: read the
  // next lines with read_line. The runs stay valid until the next read.
  // REQUIRES: 1 <= count; 2 <= size.
  std::size_t take_line_runs(std::size_t count, int size, std::size_t most, LineRuns& runs);

  // A read error has ended the data.
  bool failed() const { return failed_; }

 private:
  bool refill();
  // Marks the LFs of the block and whether it holds a stray CR
  // (line_marks), and ends the data at a Ctrl-Z.
  void mark_block();
  // Fills long_lines_ with the lines of the block too long for a buffer of
  // size bytes.
  void index_lines(int size);
  // The entry of line_ends_ of the first LF at or after position_.
  std::size_t first_end_ahead() const;

  static constexpr std::size_t BLOCK_WORDS = BLOCK_SIZE / 64;
  static constexpr std::size_t PADDING = 64;  // zeros after the data (LineRuns::READABLE, the marking)
  static constexpr std::size_t NONE = ~std::size_t{0};
  ByteSource* source_ = nullptr;
  // The buffers, made at the first reset with a source.
  std::unique_ptr<char[]> block_;  // BLOCK_SIZE bytes and PADDING
  // One bit per byte of the block, 64 bytes a word, and a word of zeros
  // after the last: where the LFs stand.
  std::unique_ptr<uint64_t[]> line_feeds_;
  std::size_t position_ = 0;  // next byte of block_ to hand out
  std::size_t filled_ = 0;    // bytes of block_ that hold data
  bool crs_only_before_lfs_ = false;  // every CR of the block stands right before an LF
  // Where each LF of the block stands, in order (made by mark_block), and
  // which of those end a line that may be too long for the buffer size
  // asked for (its LF more than size - 1 bytes after the LF before it, or
  // after the start of the block).
  std::unique_ptr<uint16_t[]> line_ends_;   // BLOCK_SIZE entries and 64 of slack
  std::unique_ptr<uint16_t[]> long_lines_;  // positions in line_ends_, ascending
  std::size_t line_end_count_ = 0;
  std::size_t long_line_count_ = 0;
  int indexed_size_ = 0;           // the size long_lines_ was made for; 0: not made
  std::size_t next_end_ = 0;       // the first entry of line_ends_ at or after position_...
  std::size_t next_end_at_ = NONE;  // ...when position_ is this
  std::size_t next_long_ = 0;      // the first entry of long_lines_ not below next_end_
  bool ended_ = false;             // end of file, Ctrl-Z or error seen
  bool failed_ = false;
};

// A catalogue file opened for reading: its header in binary mode, its
// records in text mode. Only regular files open; a directory, a FIFO or a
// device is refused (and a FIFO never blocks the open).
class CatalogueFile : public ByteSource {
 public:
  CatalogueFile();
  ~CatalogueFile() override;
  CatalogueFile(const CatalogueFile&) = delete;
  CatalogueFile& operator=(const CatalogueFile&) = delete;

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

  // Text-mode reading: the TextReader on this file.
  int read_line(char* buffer, int size) { return text_.read_line(buffer, size); }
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
