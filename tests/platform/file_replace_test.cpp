// Whole-file replacement: the old file is either kept exactly or replaced by
// the complete new contents, whatever fails on the way.
#include "platform/files/file_replace.h"

#include <dirent.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/keyboard_break.h"
#include "platform/terminal/terminal.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

using platform::replace_file;
using platform::ReplaceStep;

using test_support::read_file;

// Sets the mode with chmod after writing, so the umask has no say in it.
void write_file(const std::string& path, const std::string& contents, mode_t mode) {
  test_support::write_file(path, contents);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Uses lstat, so a symbolic link is reported as itself and not as its target. The result holds the
// file type too; callers mask with 07777 to compare permissions alone.
mode_t mode_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode;
}

class FileReplace : public ::testing::Test {
 protected:
  // The directory's entries, sorted: shows any temporary file left behind.
  std::vector<std::string> entries() const { return tmp_.entries(); }
  test_support::TempDir tmp_;
  // Members are initialised in the order they are declared: tmp_ must stand before dir_, and dir_
  // before name_.
  std::string dir_ = tmp_.path();
  std::string name_ = dir_ + "/TOVIX.INI";
};

TEST_F(FileReplace, a_new_file_gets_its_contents_and_the_mode_of_the_umask) {
  // The umask belongs to the whole process, so it is put back right after the call, before an
  // assertion can leave the test. A new file's 0666 less 027 gives the 0640 expected below.
  mode_t old_mask = ::umask(027);
  // The length is given because the contents hold a NUL; without it the string would end after
  // "ab".
  platform::Status result = replace_file(name_, std::string("ab\0c\r\n", 6));
  ::umask(old_mask);
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(read_file(name_), std::string("ab\0c\r\n", 6));
  EXPECT_EQ(mode_of(name_) & 07777, 0640u);
  EXPECT_EQ(entries(), std::vector<std::string>{"TOVIX.INI"});
}

TEST_F(FileReplace, an_old_file_is_replaced_whole_and_keeps_its_mode) {
  // The old text is longer than the new, so a leftover tail would show. Mode 0604 is not what a
  // common umask such as 022 gives a new file, so it must come from the old one.
  write_file(name_, "a much longer old content that must not survive", 0604);
  platform::Status result = replace_file(name_, "new");
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(read_file(name_), "new");
  EXPECT_EQ(mode_of(name_) & 07777, 0604u);
  EXPECT_EQ(entries(), std::vector<std::string>{"TOVIX.INI"});

  // Empty contents are a valid replacement and leave an empty file, not a missing one.
  ASSERT_TRUE(replace_file(name_, "").ok());
  EXPECT_EQ(read_file(name_), "");
}

TEST_F(FileReplace, a_directory_or_read_only_file_of_that_name_is_not_replaced) {
  ASSERT_EQ(::mkdir(name_.c_str(), 0755), 0);
  platform::Status result = replace_file(name_, "new");
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.message(), name_ + ": " + std::strerror(EISDIR));
  EXPECT_TRUE(S_ISDIR(mode_of(name_)));
  // The directory has to go before a file can be written under the same name.
  ASSERT_EQ(::rmdir(name_.c_str()), 0);

  // Read-only by its mode bits, which hold even for root.
  write_file(name_, "old", 0444);
  result = replace_file(name_, "new");
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.message(), name_ + ": read-only file");
  EXPECT_EQ(read_file(name_), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"TOVIX.INI"});
}

TEST_F(FileReplace, a_symbolic_link_is_replaced_and_never_written_through) {
  std::string elsewhere = dir_ + "/elsewhere";
  write_file(elsewhere, "not to be touched", 0644);
  // The target is relative to the link's own directory, so it does reach the file above; a write
  // through the link would change that file.
  ASSERT_EQ(::symlink("elsewhere", name_.c_str()), 0);
  platform::Status result = replace_file(name_, "new");
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_TRUE(S_ISREG(mode_of(name_)));
  EXPECT_EQ(read_file(name_), "new");
  EXPECT_EQ(read_file(elsewhere), "not to be touched");
}

TEST_F(FileReplace, a_failure_at_any_step_keeps_the_old_file_and_removes_the_temporary) {
  struct Case {
    ReplaceStep step;
    int error;
    const char* label;
  };
  const Case cases[] = {
      {ReplaceStep::CREATE, ENOSPC, "create: no free inode"},
      {ReplaceStep::CREATE, EROFS, "create: read-only file system"},
      {ReplaceStep::WRITE, ENOSPC, "write: disk full"},
      {ReplaceStep::WRITE, EFBIG, "write: file size limit"},
      {ReplaceStep::SYNC, EIO, "sync: device error"},
      {ReplaceStep::CLOSE, EDQUOT, "close: quota reported late"},
      {ReplaceStep::RENAME, EXDEV, "rename: another file system"},
      {ReplaceStep::RENAME, EPERM, "rename: immutable file"},
  };
  write_file(name_, "old", 0644);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Arms one failure for the call that follows. The message must carry the injected error, and
    // the listing must show the old name alone, with no temporary beside it.
    platform::fail_next_replace(c.step, c.error);
    platform::Status result = replace_file(name_, std::string(5000, 'x'));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.message(), name_ + ": " + std::strerror(c.error));
    EXPECT_EQ(read_file(name_), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"TOVIX.INI"});
  }
  // Each injection is used up by its call.
  EXPECT_TRUE(replace_file(name_, "new").ok());
  EXPECT_EQ(read_file(name_), "new");
}

TEST_F(FileReplace, an_unwritable_directory_or_file_is_reported_and_left_alone) {
  if (std::string why = test_support::why_writes_are_not_refused(); !why.empty())
    GTEST_SKIP() << why;
  using test_support::run_refused;
  // Without write permission on the directory no temporary can be created in it. Reading stays
  // allowed, so entries() still works.
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  std::string name = name_;
  // The status tells the outcomes apart: 0 for the expected refusal, 1 if the file was replaced, 2
  // if the message was another one.
  int status = run_refused([&] {
    platform::Status result = replace_file(name, "new");
    if (result.ok()) return 1;
    return result.message() == name + ": " + std::strerror(EACCES) ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(entries().empty());

  // A file the user may not write, in a directory the user may write: not
  // replaced either, though a rename alone would be allowed.
  // 0464: writable by its group alone, so not read-only as DOS sees it; its
  // owner is held to the owner's bits, and uid 65534 is not in root's group.
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  write_file(name_, "old", 0464);
  status = run_refused([&] {
    platform::Status result = replace_file(name, "new");
    if (result.ok()) return 1;
    return result.message() == name + ": " + std::strerror(EACCES) ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(name_), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"TOVIX.INI"});
}

TEST_F(FileReplace, a_write_cut_short_by_the_file_size_limit_keeps_the_old_file) {
  write_file(name_, "old", 0644);
  std::string name = name_;
  // The size limit and the ignored signal would stay with the process, so a child takes them on
  // and the test process goes on without them.
  pid_t pid = ::fork();
  if (pid == 0) {
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG, which
    // replace_file can report.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(99);
    // Ten times the limit of 100 bytes, so the contents cannot be written whole.
    platform::Status result = replace_file(name, std::string(1000, 'x'));
    if (result.ok()) _exit(1);
    // _exit leaves the child at once, without running the exit handlers or flushing the stdio
    // buffers it copied from the parent.
    _exit(result.message() == name + ": " + std::strerror(EFBIG) ? 0 : 2);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal has no exit status to read, so this is checked first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(name_), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"TOVIX.INI"});
}

TEST_F(FileReplace, a_keyboard_break_before_the_rename_keeps_the_old_file) {
  write_file(name_, "old", 0644);
  // In a child: the break flag and the signal handlers are the process's own.
  pid_t pid = ::fork();
  if (pid == 0) {
    platform::terminal::init();  // the SIGINT handler
    // The handler does nothing: while one is set, SIGINT just marks the break as pending and the
    // child lives on to call replace_file.
    platform::keyboard_break::set_handler([](int) {});
    ::raise(SIGINT);
    platform::Status result = replace_file(name_, "new");
    // Exit status 0 needs both: the replacement refused, and the break still pending afterwards,
    // not used up by replace_file.
    _exit(!result.ok() && platform::keyboard_break::pending() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(name_), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"TOVIX.INI"});
}

}  // namespace
