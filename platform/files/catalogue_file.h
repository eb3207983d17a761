// A catalogue file as DOS reads it: a binary header, then text mode (the
// text reader on the same open file).
#ifndef PLATFORM_CATALOGUE_FILE_H_
#define PLATFORM_CATALOGUE_FILE_H_

#include <cstddef>
#include <string>

#include "platform/files/text_reader.h"
#include "platform/process/status.h"

namespace platform {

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
  // Makes the reading buffers, and room for a name of up to name_size
  // bytes, now rather than at the first open: where the memory comes from
  // is then the calling thread's choice. May throw std::bad_alloc, leaving
  // what is missing to be made at the next open.
  void prepare(std::size_t name_size);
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
  std::size_t take_line_runs(std::size_t count, int size, std::size_t most,
                             TextReader::LineRuns& runs) {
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

#endif  // PLATFORM_CATALOGUE_FILE_H_
