#include "platform/files/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace platform {

Status DirectoryLock::take(const std::string& directory, std::chrono::milliseconds wait) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status();
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // Short waits first, so that runs taking turns go on at once; then longer
  // ones, up to a tenth of a second.
  std::chrono::milliseconds pause(1);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return Status();
    }
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK) {
      // No such locks here (a file system without them): unlocked, as before.
      ::close(fd);
      return Status();
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      ::close(fd);
      return Status(Status::Kind::OTHER, directory, "locked by another run");
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    if (pause < std::chrono::milliseconds(100)) pause *= 2;
  }
}

void DirectoryLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // the lock goes with the descriptor
  fd_ = -1;
}

}  // namespace platform
