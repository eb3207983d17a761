// The one loop that writes a whole buffer to a descriptor, for the console,
// the terminal and file replacement alike.
#ifndef PLATFORM_WRITE_ALL_H_
#define PLATFORM_WRITE_ALL_H_

#include <string_view>

namespace platform {

// Writes every byte, going on after short writes and EINTR, and waiting
// (poll, a second at a time) while a non-blocking descriptor is full.
// Async-signal-safe. False with errno set on error; a write that takes no
// byte is ENOSPC.
bool write_all(int fd, std::string_view bytes);

}  // namespace platform

#endif  // PLATFORM_WRITE_ALL_H_
