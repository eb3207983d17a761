// The last step of the build's generators (make_texts, make_cp932_table):
// the file they make written whole, or none left behind.
#ifndef TOOLS_GENERATED_FILE_H_
#define TOOLS_GENERATED_FILE_H_

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace generated_file {

// Writes text to path, replacing what was there. Returns the generator's
// exit status: 0, or 1 with the reason on standard error and no file left.
inline int write(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << path << ": cannot be written\n";
    std::remove(path);
    return 1;
  }
  return 0;
}

}  // namespace generated_file

#endif  // TOOLS_GENERATED_FILE_H_
