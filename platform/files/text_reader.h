// Reading a DOS text file as DOS reads it in text mode: CR bytes dropped,
// Ctrl-Z ends the data, lines as fgets gives them.
#ifndef PLATFORM_TEXT_READER_H_
#define PLATFORM_TEXT_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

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

  // Makes the buffers now rather than with the first source (the thread
  // that makes them is the one whose memory they come from).
  void make_buffers();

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
    LineRuns from(std::size_t n) const {
      return {block, n == 0 ? first : std::size_t{ends[n - 1]} + 1, ends + n};
    }
  };

  // Takes up to most runs of count lines each without copying them, for a
  // caller that looks at a few lines and passes over the rest. A run is
  // taken when all its lines stand in the block at hand, each ending in its
  // LF, none holding a CR but the one right before its LF, and each short
  // enough to come whole from read_line(buffer, size); at the end of a block
  // the next one is read first. Sets runs to the runs taken, moves past them
  // and returns how many; 0 takes nothing: read the next lines with
  // read_line. The runs stay valid until the next read.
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
  static constexpr std::size_t PADDING =
      64;  // zeros after the data (LineRuns::READABLE, the marking)
  static constexpr std::size_t NONE = ~std::size_t{0};
  ByteSource* source_ = nullptr;
  // The buffers, made at the first reset with a source.
  std::unique_ptr<char[]> block_;  // BLOCK_SIZE bytes and PADDING
  // One bit per byte of the block, 64 bytes a word, and a word of zeros
  // after the last: where the LFs stand.
  std::unique_ptr<uint64_t[]> line_feeds_;
  std::size_t position_ = 0;          // next byte of block_ to hand out
  std::size_t filled_ = 0;            // bytes of block_ that hold data
  bool crs_only_before_lfs_ = false;  // every CR of the block stands right before an LF
  // Where each LF of the block stands, in order (made by mark_block), and
  // which of those end a line that may be too long for the buffer size
  // asked for (its LF more than size - 1 bytes after the LF before it, or
  // after the start of the block).
  std::unique_ptr<uint16_t[]> line_ends_;   // BLOCK_SIZE entries and 64 of slack
  std::unique_ptr<uint16_t[]> long_lines_;  // positions in line_ends_, ascending
  std::size_t line_end_count_ = 0;
  std::size_t long_line_count_ = 0;
  int indexed_size_ = 0;            // the size long_lines_ was made for; 0: not made
  std::size_t next_end_ = 0;        // the first entry of line_ends_ at or after position_...
  std::size_t next_end_at_ = NONE;  // ...when position_ is this
  std::size_t next_long_ = 0;       // the first entry of long_lines_ not below next_end_
  bool ended_ = false;              // end of file, Ctrl-Z or error seen
  bool failed_ = false;
};

}  // namespace platform

#endif  // PLATFORM_TEXT_READER_H_
