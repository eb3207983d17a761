/*
 * Opens one regular file and serves it through a single descriptor, first as raw bytes and then as
 * text lines. Both read_binary and the text reader get their bytes from read, so they share one
 * file offset. A header must therefore be read before the first text line, because the text reader
 * takes whole blocks ahead.
 */
#include "platform/files/catalogue_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/dos_names.h"

namespace platform {

CatalogueFile::CatalogueFile() = default;

CatalogueFile::~CatalogueFile() { close(); }

namespace {

// O_NONBLOCK: opening a FIFO without a writer must not hang the program.
// On the regular file that is kept it changes nothing, so it stays set.
int open_for_reading(const std::string& name) {
  return ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

Status CatalogueFile::open(const std::string& name) {
  close();
  name_ = name;
  status_ = Status();
  read_failed_ = false;
  // The name as typed first; only a missing name is looked for in another case.
  int fd = open_for_reading(name);
  if (fd < 0 && errno == ENOENT) {
    std::string found = resolve_dos_name(name);
    // The lookup may change errno, so ENOENT is put back when it yields no other name.
    if (found != name)
      fd = open_for_reading(found);
    else
      errno = ENOENT;
  }
  if (fd < 0) {
    status_ = Status::from_errno(name, errno);
    return status_;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    // The reason is taken before ::close, which may overwrite errno.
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

void CatalogueFile::prepare(std::size_t name_size) {
  name_.reserve(name_size);
  text_.make_buffers();
}

void CatalogueFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  text_.reset(nullptr);
}

long CatalogueFile::read(char* data, std::size_t size) {
  if (fd_ < 0) return 0;
  ssize_t count;
  do {
    count = ::read(fd_, data, size);
  } while (count < 0 && errno == EINTR);
  // Only the first error since open is recorded; later ones leave status_ as it is.
  if (count < 0 && !read_failed_) {
    read_failed_ = true;
    status_ = Status(Status::Kind::OTHER, name_, std::strerror(errno));
  }
  return static_cast<long>(count);
}

std::size_t CatalogueFile::read_binary(char* data, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    long count = read(data + total, size - total);
    // With size 128, reads of 100 and then 0 return 100; failed() tells an error from the end.
    if (count <= 0) break;
    total += static_cast<std::size_t>(count);
  }
  return total;
}

bool CatalogueFile::seek(long offset) {
  if (fd_ < 0 || ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
  // Drops the block read ahead from the old offset; read_failed_ stays set, so an earlier error
  // still shows.
  text_.reset(this);
  return true;
}

}  // namespace platform
