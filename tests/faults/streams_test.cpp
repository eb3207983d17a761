// Both programs with their standard streams taken away or broken, and
// tqvtotal with thousands of files and few descriptors: every run ends by
// itself with its designed status and message, and what it writes to disk
// is whole.
//
// Designed: a write error on standard output (closed, full) is told on
// standard error, "標準出力に書き込めません: <reason>"; tqvtotal then ends with
// 255 after its browser, setup refuses the save (255, the old file kept).
// A pipe whose reader is gone ends either by SIGPIPE, the terminal restored
// on the way. No input, or its end, ends tqvtotal's browser (status 0) and
// answers setup's questions with their defaults, declining the save (255).
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/catalogue_file.h"
#include "support/process.h"
#include "support/setup_keys.h"
#include "support/temp_dir.h"

namespace {

using test_support::DetachedRun;
using test_support::ProcessResult;
using Out = test_support::StdoutMode;

// 標準出力に書き込めません:
const std::string CANNOT_WRITE_STDOUT =
    "\x95\x57\x8f\x80\x8f\x6f\x97\xcd\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82"
    "\xf1: ";
// SETUP を中断しました。
const std::string SETUP_ABORTED =
    "SETUP \x82\xf0\x92\x86\x92\x66\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";
const std::string OLD = "old settings\r\n";

class Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::write_file(dir_.file("books.tqv"),
                             test_support::catalogue({{1000, 20240105}, {500, 20241231}}));
  }
  DetachedRun totalizer() const {
    DetachedRun run;
    run.program = TQVTOTAL_PATH;
    run.args = {"books"};
    run.working_dir = dir_.path();
    run.stdin_bytes = "p";
    return run;
  }
  DetachedRun setup() const {
    DetachedRun run;
    run.program = SETUP_PATH;
    run.working_dir = dir_.path();
    run.stdin_bytes = test_support::SAVE_DEFAULTS;
    return run;
  }
  test_support::TempDir dir_;
};

TEST_F(Streams, standard_output_closed_full_or_unread) {
  const std::string table = [&] {
    ProcessResult result = test_support::run_detached(totalizer());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return test_support::read_file(dir_.file("2024.tbl"));
  }();
  ASSERT_FALSE(table.empty());
  struct Case {
    const char* label;
    Out out;
    const char* reason;  // nullptr: ended by SIGPIPE
  };
  const Case cases[] = {
      {"closed", Out::CLOSED, "Bad file descriptor"},
      {"full", Out::FULL, "No space left on device"},
      {"a pipe nobody reads", Out::BROKEN_PIPE, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    {
      SCOPED_TRACE("tqvtotal");
      std::remove(dir_.file("2024.tbl").c_str());
      DetachedRun run = totalizer();
      run.stdout_mode = c.out;
      ProcessResult result = test_support::run_detached(run);
      ASSERT_FALSE(result.timed_out);
      if (c.reason) {
        EXPECT_EQ(result.exit_status, 255);
        EXPECT_EQ(result.err, CANNOT_WRITE_STDOUT + c.reason + "\n");
      } else {
        EXPECT_EQ(result.signal, SIGPIPE);
      }
      // The loading lines go out at the end (a redirected stream is
      // buffered), so the browser ran and its export is whole.
      EXPECT_EQ(test_support::read_file(dir_.file("2024.tbl")), table);
      EXPECT_EQ(test_support::entries(dir_.path()),
                (std::vector<std::string>{"2024.tbl", "books.tqv"}));
    }
    {
      SCOPED_TRACE("setup");
      test_support::write_file(dir_.file("tovix.ini"), OLD);
      DetachedRun run = setup();
      run.stdout_mode = c.out;
      ProcessResult result = test_support::run_detached(run);
      ASSERT_FALSE(result.timed_out);
      if (c.reason) {
        EXPECT_EQ(result.exit_status, 255);
        EXPECT_EQ(result.err, CANNOT_WRITE_STDOUT + c.reason + "\n");
      } else {
        EXPECT_EQ(result.signal, SIGPIPE);
      }
      EXPECT_EQ(test_support::read_file(dir_.file("tovix.ini")), OLD);
      std::remove(dir_.file("tovix.ini").c_str());
    }
  }
}

TEST_F(Streams, standard_input_absent_or_at_its_end) {
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "at its end");
    {
      DetachedRun run = totalizer();
      run.stdin_bytes = "";
      run.stdin_closed = closed;
      ProcessResult result = test_support::run_detached(run);
      ASSERT_FALSE(result.timed_out);
      EXPECT_EQ(result.exit_status, 0) << result.err;
      EXPECT_NE(result.out.find("    2 record.\n"), std::string::npos) << result.out;
      EXPECT_EQ(test_support::entries(dir_.path()), std::vector<std::string>{"books.tqv"});
    }
    {
      test_support::write_file(dir_.file("tovix.ini"), OLD);
      DetachedRun run = setup();
      run.stdin_bytes = "";
      run.stdin_closed = closed;
      ProcessResult result = test_support::run_detached(run);
      ASSERT_FALSE(result.timed_out);
      EXPECT_EQ(result.exit_status, 255) << result.err;
      EXPECT_TRUE(result.out.ends_with(SETUP_ABORTED));
      EXPECT_EQ(test_support::read_file(dir_.file("tovix.ini")), OLD);
      std::remove(dir_.file("tovix.ini").c_str());
    }
  }
}

// The number in front of unit in the first line that holds it: the grand
// totals box comes first in the table file.
long number_before(const std::string& table, const std::string& unit) {
  size_t at = table.find(unit);
  if (at == std::string::npos) return -1;
  size_t end = table.find_last_not_of(' ', at - 1) + 1;
  size_t start = table.find_last_not_of("0123456789", end - 1) + 1;
  return std::stol(table.substr(start, end - start));
}

TEST_F(Streams, five_thousand_files_one_named_twice_with_eight_descriptors) {
  DetachedRun run = totalizer();
  long yen = 0;
  for (int i = 0; i < 5000; ++i) {
    std::string name = "c" + std::to_string(i) + ".tqv";
    test_support::write_file(dir_.file(name),
                             test_support::catalogue({{i % 100, 20240001L + (i % 12 + 1) * 100}}));
    run.args.push_back(name);
    yen += i % 100;
  }
  run.args.push_back("books");  // named twice: counted twice
  yen += 2 * (1000 + 500);
  run.max_open_files = 8;  // a descriptor kept per file would run out
  ProcessResult result = test_support::run_detached(run);
  ASSERT_FALSE(result.timed_out);
  ASSERT_EQ(result.exit_status, 0) << result.err.substr(0, 500);
  const std::string table = test_support::read_file(dir_.file("2024.tbl"));
  const long books = number_before(table, "\x8d\xfb");   // 冊
  const long amount = number_before(table, "\x89\x7e");  // 円
  EXPECT_EQ(books, 5000 + 2 + 2);
  EXPECT_EQ(amount, yen);
  std::printf(
      "figure: 5000 files on one command line, one named twice, 8 file descriptors allowed: "
      "%ld of %d books, %ld of %ld yen\n",
      books, 5000 + 2 + 2, amount, yen);
}

}  // namespace
