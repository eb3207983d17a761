// Replacing a whole file in the current directory, so that the old file is
// either left exactly as it was or replaced by the complete new contents.
#ifndef PLATFORM_FILE_REPLACE_H_
#define PLATFORM_FILE_REPLACE_H_

#include <string>
#include <string_view>

#include "platform/process/status.h"

namespace platform {

// Writes contents to a temporary file beside name, flushes, syncs and closes
// it, then renames it over name. Refuses, as DOS would, a directory or a
// read-only file of that name. A symbolic link of that name is replaced,
// never written through. A new file gets the mode 0666 less the umask, an
// old one keeps its mode. On any failure the old file is untouched and the
// temporary file removed. A keyboard break that is pending before the rename
// gives the replacement up (EINTR). The name has no directory part.
//
// (A name with a directory part works the same way in that directory.) The
// temporary file is ".<name>.XXXXXX"; while it exists it is registered with
// the exit cleanup, which removes it if a signal ends the run.
// Hard links to the old file are broken, and the new file belongs to the
// writer (its old owner and group are kept where the system allows it).
// The failure's context is name.
Status replace_file(const std::string& name, std::string_view contents);

// For tests: the steps of a replacement at which a failure can be injected.
enum class ReplaceStep { CREATE, WRITE, SYNC, CLOSE, RENAME };

// For tests: makes the next replace_file fail at step as if that system call
// had failed with errno error. The injection is used up by that one call.
void fail_next_replace(ReplaceStep step, int error);

}  // namespace platform

#endif  // PLATFORM_FILE_REPLACE_H_
