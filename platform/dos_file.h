// DOS-style files on Linux: names found without regard to case, the start-up's
// wildcard expansion, and the reading of catalogue files as DOS reads them:
// a binary header, then text mode (CR bytes dropped, Ctrl-Z ends the data).
#ifndef PLATFORM_DOS_FILE_H_
#define PLATFORM_DOS_FILE_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

  // A read error has ended the data.
  bool failed() const { return failed_; }

 private:
  bool refill();

  static constexpr std::size_t BLOCK_SIZE = 64 * 1024;
  ByteSource* source_ = nullptr;
  std::unique_ptr<char[]> block_;
  std::size_t position_ = 0;  // next byte of block_ to hand out
  std::size_t filled_ = 0;    // bytes of block_ that hold data
  bool ended_ = false;        // end of file, Ctrl-Z or error seen
  bool failed_ = false;
};

// Why a file could not be opened.
enum class OpenError { none, not_found, not_a_file, denied, other };

// A catalogue file opened for reading: its header in binary mode, its
// records in text mode. Only regular files open; a directory, a FIFO or a
// device is refused (and a FIFO never blocks the open).
class DosFile : public ByteSource {
 public:
  DosFile();
  ~DosFile() override;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // Opens name, found as resolve_dos_name finds it, closing any file open
  // before. Returns OpenError::none on success; message then stays empty,
  // else it says "name: reason".
  OpenError open(const std::string& name);
  void close();
  bool is_open() const { return fd_ >= 0; }
  const std::string& message() const { return message_; }

  // Binary reading: reads up to size bytes, retrying short reads. Returns the
  // count; less than size at the end of the file or on a read error.
  std::size_t read_binary(char* data, std::size_t size);

  // Positions the file offset bytes from its start; text reading goes on
  // from there. False when the file cannot be positioned.
  bool seek(long offset);

  // Text-mode reading: TextReader::read_line on this file.
  int read_line(char* buffer, int size) { return text_.read_line(buffer, size); }

  // A read error has happened on this file since it was opened.
  bool failed() const { return read_failed_ || text_.failed(); }

  // ByteSource: the raw bytes at the file offset.
  long read(char* data, std::size_t size) override;

 private:
  int fd_ = -1;
  bool read_failed_ = false;
  std::string message_;
  TextReader text_;
};

}  // namespace platform

#endif  // PLATFORM_DOS_FILE_H_
