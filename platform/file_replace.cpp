// Placeholder until the real module lands.
#include "platform/file_replace.h"

#include <cstdio>

namespace platform {
ReplaceResult replace_file(const std::string& name, std::string_view contents) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return {false, name + ": cannot create"};
  std::fwrite(contents.data(), 1, contents.size(), f);
  std::fclose(f);
  return {true, {}};
}
}  // namespace platform
