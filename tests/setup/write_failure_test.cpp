// A save that cannot be completed: whatever step fails, the old tovix.ini
// stays as it was, no temporary file is left, a message goes to standard
// error and the run ends with 255. (A full file system, one without a free
// inode and a read-only one: tests/faults/file_system_test.cpp.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "settings_image.h"
#include "support/process.h"
#include "support/setup_keys.h"
#include "support/sjis_text.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

using test_support::ProcessResult;
using test_support::sjis;

const std::string CANNOT_OPEN = sjis("iniファイルがオープンできません\n");
const std::string OLD = "old settings, longer than nothing";

class WriteFailure : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
    const std::string path = dir_ + "/" + name;
    test_support::write_file(path, bytes);
    chmod(path.c_str(), mode);
  }
  ProcessResult save(int as_uid = -1, long file_size_limit = -1,
                     const std::string& program = SETUP_PATH) const {
    test_support::DetachedRun run;
    run.program = program;
    run.working_dir = dir_;
    run.stdin_bytes = test_support::SAVE_DEFAULTS;
    run.as_uid = as_uid;
    run.file_size_limit = file_size_limit;
    return test_support::run_detached(run);
  }
  // The run failed as a save must fail, and only `left` is in the directory.
  // The second line of the message names the file as it is in the directory.
  void expect_failed_save(const ProcessResult& result, const std::string& reason,
                          const std::vector<std::string>& left,
                          const std::string& name = "tovix.ini") const {
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_EQ(result.err, CANNOT_OPEN + name + ": " + reason + "\n");
    EXPECT_EQ(result.out.find(sjis("saveしました")), std::string::npos);
    EXPECT_EQ(test_support::entries(dir_), left);
  }
  test_support::TempDir tmp_;
  std::string dir_ = tmp_.path();
};

TEST_F(WriteFailure, a_directory_where_the_user_cannot_write) {
  if (std::string why = test_support::why_writes_are_not_refused(); !why.empty())
    GTEST_SKIP() << why;
  // As root the run drops to uid 65534, from a copy of the program it can
  // reach wherever the build lies; an ordinary user runs it as it is.
  const int uid = test_support::refused_uid();
  test_support::TempDir bin_dir;
  const std::string program = test_support::program_for_refused(bin_dir, SETUP_PATH);
  for (const bool old_file : {false, true}) {
    SCOPED_TRACE(old_file ? "with an old file" : "without a file");
    if (old_file) put("tovix.ini", OLD, 0666);
    chmod(dir_.c_str(), 0555);  // neither uid 65534 nor the owner may create in it
    const ProcessResult result = save(uid, -1, program);
    chmod(dir_.c_str(), 0755);
    expect_failed_save(
        result, "Permission denied",
        old_file ? std::vector<std::string>{"tovix.ini"} : std::vector<std::string>{});
    if (old_file) {
      EXPECT_EQ(test_support::read_file(dir_ + "/tovix.ini"), OLD);
    }
  }
}

TEST_F(WriteFailure, a_read_only_file_or_a_directory_of_that_name_is_left_alone) {
  put("TOVIX.INI", OLD, 0444);
  expect_failed_save(save(), "read-only file", {"TOVIX.INI"}, "TOVIX.INI");
  EXPECT_EQ(test_support::read_file(dir_ + "/TOVIX.INI"), OLD);
  std::remove((dir_ + "/TOVIX.INI").c_str());

  mkdir((dir_ + "/tovix.ini").c_str(), 0755);
  expect_failed_save(save(), "Is a directory", {"tovix.ini"});
}

TEST_F(WriteFailure, the_disk_fills_up_at_any_byte_of_the_file) {
  for (const long limit : {0L, 1L, 100L, 199L}) {
    SCOPED_TRACE(limit);
    put("tovix.ini", OLD);
    expect_failed_save(save(-1, limit), "File too large", {"tovix.ini"});
    EXPECT_EQ(test_support::read_file(dir_ + "/tovix.ini"), OLD);
  }
  const ProcessResult result = save(-1, 200);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(test_support::read_file(dir_ + "/tovix.ini").size(), 200u);
}

}  // namespace
