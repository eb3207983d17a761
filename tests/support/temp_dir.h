// A fresh directory under the system's temporary directory for one test,
// removed with everything in it when the object goes; and the whole-file
// reads and writes the tests share.
#ifndef TESTS_SUPPORT_TEMP_DIR_H_
#define TESTS_SUPPORT_TEMP_DIR_H_

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path()/name
  std::string file(const std::string& name) const;
  // Writes bytes to path()/name (created or truncated) and returns that path.
  std::string write(const std::string& name, std::string_view bytes) const;
  // The bytes of path()/name; empty when it cannot be read.
  std::string read(const std::string& name) const;
  // The names in the directory, sorted (shows a temporary file left behind).
  std::vector<std::string> entries() const;

 private:
  std::string path_;
};

// The bytes of the file at path; empty when it cannot be read.
std::string read_file(const std::string& path);
// Writes bytes to the file at path (created or truncated); throws when it cannot.
void write_file(const std::string& path, std::string_view bytes);

// The names in directory dir, sorted, "." and ".." left out; empty when it
// cannot be read.
std::vector<std::string> entries(const std::string& dir);

}  // namespace test_support

#endif  // TESTS_SUPPORT_TEMP_DIR_H_
