// The settings file and a table file written where they cannot be, or not
// as a plain file: a full file system, no free inode, a read-only file
// system, a read-only file, a directory or a symbolic link of that name.
// Each run ends with a message naming the file and the reason and with
// status 255 (tqvtotal after going on to the end of its keys), and leaves the
// directory as it found it; a symbolic link is replaced, its target never
// written. The small file systems are tmpfs mounts in a mount namespace of
// the test's own (as root, or inside a user namespace otherwise).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/catalogue_file.h"
#include "support/process.h"
#include "support/setup_keys.h"
#include "support/sjis_text.h"
#include "support/temp_dir.h"

namespace {

using test_support::DetachedRun;
using test_support::ProcessResult;

const std::string OLD = "the old file, kept as it was\r\n";

bool write_id_map(const char* file, const std::string& line) {
  int fd = ::open(file, O_WRONLY);
  if (fd < 0) return false;
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return ok;
}

// A mount namespace of this test program's own; false with the reason when
// the system allows none.
bool own_mount_namespace(std::string& why) {
  static int result = -1;
  static std::string reason;
  if (result < 0) {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    bool ok = ::unshare(CLONE_NEWNS) == 0;
    if (!ok && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
      // Root of a user namespace of its own, mapped to the user we are.
      ok = write_id_map("/proc/self/setgroups", "deny") &&
           write_id_map("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           write_id_map("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    ok = ok && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!ok) reason = std::strerror(errno);
    result = ok ? 1 : 0;
  }
  why = reason;
  return result == 1;
}

// One program writing one file into the directory under test.
struct Writer {
  const char* program;
  std::string keys;
  std::string file;
  int failed_status;
  std::string message;  // what its standard error says before "file: reason"
};

void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.file; }

// Where the target stands, and how its write must end: the reason in the
// message, or empty when the write succeeds.
struct Case {
  const char* label;
  const char* mount_options;  // a tmpfs of its own, or nullptr: the test's directory
  std::function<void(const std::string& dir, const std::string& file)> prepare;
  std::function<void(const std::string& dir)> after_mount;  // e.g. remount read-only
  std::string reason;
};

void fill_up(const std::string& dir) {
  int fd = ::open((dir + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
  const std::string block(4096, '\0');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"full file system", "size=64k,mode=0777",
       [](const std::string& dir, const std::string& file) {
         test_support::write_file(dir + "/" + file, OLD);
         fill_up(dir);
       },
       nullptr, std::strerror(ENOSPC)},
      {"no free inode", "nr_inodes=2,mode=0777",  // the root and the old file
       [](const std::string& dir, const std::string& file) {
         test_support::write_file(dir + "/" + file, OLD);
       },
       nullptr, std::strerror(ENOSPC)},
      {"read-only file system", "size=64k,mode=0777",
       [](const std::string& dir, const std::string& file) {
         test_support::write_file(dir + "/" + file, OLD);
       },
       [](const std::string& dir) {
         ASSERT_EQ(::mount("none", dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
             << std::strerror(errno);
       },
       std::strerror(EROFS)},
      {"read-only file", nullptr,
       [](const std::string& dir, const std::string& file) {
         test_support::write_file(dir + "/" + file, OLD);
         ::chmod((dir + "/" + file).c_str(), 0444);
       },
       nullptr, "read-only file"},
      {"directory of that name", nullptr,
       [](const std::string& dir, const std::string& file) {
         ::mkdir((dir + "/" + file).c_str(), 0755);
         test_support::write_file(dir + "/" + file + "/inside", OLD);
       },
       nullptr, std::strerror(EISDIR)},
      {"symbolic link of that name", nullptr,
       [](const std::string& dir, const std::string& file) {
         test_support::write_file(dir + "/elsewhere", OLD);
         ASSERT_EQ(::symlink("elsewhere", (dir + "/" + file).c_str()), 0);
       },
       nullptr, ""},
  };
  return all;
}

// Every entry of dir, with its kind and bytes (one level down), to compare
// before and after a run.
std::string snapshot(const std::string& dir) {
  std::string shown;
  for (const std::string& name : test_support::entries(dir)) {
    struct stat status {};
    std::string path = dir + "/" + name;
    ::lstat(path.c_str(), &status);
    shown += name + (S_ISDIR(status.st_mode) ? "/ " + snapshot(path)
                     : S_ISLNK(status.st_mode)
                         ? " (link)"
                         : " " + std::to_string(test_support::read_file(path).size()));
    if (name != "filler" && S_ISREG(status.st_mode))
      shown += " [" + test_support::read_file(path) + "]";
    shown += "; ";
  }
  return shown;
}

class FileSystem : public ::testing::TestWithParam<Writer> {
 protected:
  void SetUp() override {
    std::string why;
    if (!own_mount_namespace(why)) GTEST_SKIP() << "no mount namespace here: " << why;
    test_support::write_file(books_.file("books.tqv"),
                             test_support::catalogue({{1000, 20240105}, {500, 20241231}}));
  }
  test_support::TempDir books_;
};

TEST_P(FileSystem, a_file_that_cannot_be_written_leaves_everything_as_it_was) {
  const Writer& writer = GetParam();
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.label);
    test_support::TempDir dir;
    bool mounted = false;
    if (c.mount_options) {
      ASSERT_EQ(::mount("tovix-test", dir.path().c_str(), "tmpfs", 0, c.mount_options), 0)
          << std::strerror(errno);
      mounted = true;
    }
    c.prepare(dir.path(), writer.file);
    if (c.after_mount) c.after_mount(dir.path());
    const std::string before = snapshot(dir.path());

    DetachedRun run;
    run.program = writer.program;
    if (writer.file != "tovix.ini") run.args = {books_.file("books.tqv")};
    run.working_dir = dir.path();
    run.stdin_bytes = writer.keys;
    ProcessResult result = test_support::run_detached(run);

    if (c.reason.empty()) {
      // The link itself is replaced by the new file; its target is not touched.
      EXPECT_EQ(result.exit_status, 0) << result.err;
      struct stat status {};
      ASSERT_EQ(::lstat(dir.file(writer.file).c_str(), &status), 0);
      EXPECT_TRUE(S_ISREG(status.st_mode));
      EXPECT_NE(test_support::read_file(dir.file(writer.file)), OLD);
      EXPECT_EQ(test_support::read_file(dir.file("elsewhere")), OLD);
      std::vector<std::string> left = {"elsewhere", writer.file};
      std::sort(left.begin(), left.end());
      EXPECT_EQ(test_support::entries(dir.path()), left);
    } else {
      EXPECT_EQ(result.exit_status, writer.failed_status) << result.err;
      EXPECT_EQ(result.err, writer.message + writer.file + ": " + c.reason + "\n");
      EXPECT_EQ(snapshot(dir.path()), before);
    }
    if (mounted) ::umount2(dir.path().c_str(), MNT_DETACH);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FileSystem,
    ::testing::Values(Writer{SETUP_PATH, test_support::SAVE_DEFAULTS, "tovix.ini", 255,
                             test_support::sjis("iniファイルがオープンできません\n")},
                      Writer{TQVTOTAL_PATH, "p", "2024.tbl", 255,
                             test_support::sjis("ファイル出力できません: ")}),
    [](const ::testing::TestParamInfo<Writer>& param) {
      return param.param.file == "tovix.ini" ? std::string("setup") : std::string("tqvtotal");
    });

}  // namespace
