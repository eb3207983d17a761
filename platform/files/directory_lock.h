// An exclusive lock on a directory, held while a run reads a file in it,
// changes it and replaces it, so that two runs doing so at once take turns
// and neither loses the other's change. The lock is flock on the directory
// itself: it makes no file, and it goes with its holder however that ends
// (a SIGKILL too).
#ifndef PLATFORM_DIRECTORY_LOCK_H_
#define PLATFORM_DIRECTORY_LOCK_H_

#include <chrono>
#include <string>

#include "platform/process/status.h"

namespace platform {

class DirectoryLock {
 public:
  DirectoryLock() = default;  // holds nothing
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock() { release(); }

  // Takes the lock of directory, waiting up to wait for another holder to
  // let it go. Success, holding it (held()), or success without it where the
  // directory cannot be opened for it or its file system has no such locks
  // (the caller goes on unlocked, as without this lock); a failure
  // (Kind::OTHER, "directory: reason") when another run held it all that time.
  // REQUIRES: nothing held yet.
  Status take(const std::string& directory, std::chrono::milliseconds wait);

  bool held() const { return fd_ >= 0; }

  // Lets the lock go (nothing when none is held).
  void release();

 private:
  int fd_ = -1;
};

}  // namespace platform

#endif  // PLATFORM_DIRECTORY_LOCK_H_
