/*
 * Repeats write on what is left of the view until it is empty or an error ends it.
 */
#include "platform/process/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait_out{fd, POLLOUT, 0};
      // A timeout returns 0 and only leads to another write, so no number of waits gives up.
      if (poll(&wait_out, 1, 1000) < 0 && errno != EINTR) return false;
      continue;
    }
    if (written < 0) return false;
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    // After 4 of 10 bytes, the next write starts at the fifth.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace platform
