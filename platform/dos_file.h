// DOS-style files on Linux: names found without regard to case, the start-up's
// wildcard expansion, and the text-mode reading of catalogue files.
#ifndef PLATFORM_DOS_FILE_H_
#define PLATFORM_DOS_FILE_H_

#include <string>

namespace platform {

// The name as typed when a file of exactly that name exists; else the one
// entry of its directory whose name matches it without regard to case; else
// the name as typed.
std::string resolve_dos_name(const std::string& name);

}  // namespace platform

#endif  // PLATFORM_DOS_FILE_H_
