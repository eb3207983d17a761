/*
 * Sorts errno values into the kinds callers act on; one that no test matches, such as EIO, stays
 * OTHER.
 */
#include "platform/process/status.h"

#include <cerrno>
#include <cstring>

namespace platform {

Status Status::from_errno(std::string context, int error) {
  Kind kind = Kind::OTHER;
  if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG) kind = Kind::NOT_FOUND;
  if (error == EISDIR) kind = Kind::NOT_A_FILE;
  if (error == EACCES || error == EPERM) kind = Kind::DENIED;
  return Status(kind, std::move(context), std::strerror(error));
}

}  // namespace platform
