// Replacing a whole file in the current directory, so that the old file is
// either left exactly as it was or replaced by the complete new contents.
#ifndef PLATFORM_FILE_REPLACE_H_
#define PLATFORM_FILE_REPLACE_H_

#include <string>
#include <string_view>

namespace platform {

struct ReplaceResult {
  bool ok;
  std::string message;  // "name: reason" when not ok
};

// Writes contents to a temporary file beside name, flushes, syncs and closes
// it, then renames it over name. Refuses, as DOS would, a directory or a
// read-only file of that name. A symbolic link of that name is replaced,
// never written through. A new file gets the mode 0666 less the umask, an
// old one keeps its mode. On any failure the old file is untouched and the
// temporary file removed. The name has no directory part.
ReplaceResult replace_file(const std::string& name, std::string_view contents);

}  // namespace platform

#endif  // PLATFORM_FILE_REPLACE_H_
