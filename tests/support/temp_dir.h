// A fresh directory under the system's temporary directory for one test,
// removed with everything in it when the object goes.
#ifndef TESTS_SUPPORT_TEMP_DIR_H_
#define TESTS_SUPPORT_TEMP_DIR_H_

#include <string>
#include <string_view>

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

 private:
  std::string path_;
};

}  // namespace test_support

#endif  // TESTS_SUPPORT_TEMP_DIR_H_
