// Placeholder until the real module lands.
#include "platform/dos_file.h"

namespace platform {
std::string resolve_dos_name(const std::string& name) { return name; }
}  // namespace platform
