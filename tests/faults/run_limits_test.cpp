// Both programs under the system's limits on memory and on file size, set
// on the real programs with prlimit and RLIMIT_FSIZE.
//
// Memory: at every limit, in steps finer than the stretch in which the
// first failing allocation could not even make its exception, the run ends
// normally or with the memory message and 255; never with an abort or a
// crash. Below some limit the program does not start at all: the kernel
// cannot map it (SIGSEGV before any instruction of it, and only below the
// limits where the dynamic linker speaks) or the dynamic linker says so (127).
//
// File size: a write that reaches the limit fails with EFBIG like a write to
// a full disk; standard output into a file is told on standard error and the
// run ends with 255, whatever the parent did with SIGXFSZ.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/catalogue_file.h"
#include "support/process.h"
#include "support/sanitizers.h"
#include "support/setup_keys.h"
#include "support/sjis_text.h"
#include "support/temp_dir.h"

namespace {

using test_support::ProcessResult;

const char PRLIMIT[] = "/usr/bin/prlimit";
const std::string NO_MEMORY = test_support::sjis("メモリが確保できません。\n");
// The data modes write it in the locale's encoding (C.UTF-8 here), or as it
// is where even the Shift-JIS table could not be made.
const std::string NO_MEMORY_UTF8 = "メモリが確保できません。\n";
const std::string OLD_SETTINGS = "old settings\r\n";
constexpr long KIB = 1024;

// One program run to a normal end, and how to tell that end.
struct LimitedRun {
  const char* label;
  const char* program;
  std::vector<std::string> args;
  std::string keys;
  // The run ended as without a limit: the status and the files it leaves.
  bool (*normal)(const ProcessResult&, const test_support::TempDir&);
};

bool tally_written(const ProcessResult& result, const test_support::TempDir&) {
  return result.exit_status == 0 && result.out.starts_with("year,month,books,yen\n");
}

bool table_left(const ProcessResult& result, const test_support::TempDir&) {
  return result.exit_status == 0 && result.err.empty();
}

bool settings_saved(const ProcessResult& result, const test_support::TempDir& dir) {
  return result.exit_status == 0 && dir.read("tovix.ini").size() == 200;
}

const LimitedRun RUNS[] = {
    {"tqvtotal --csv", TQVTOTAL_PATH, {"--csv", "books"}, "", tally_written},
    {"tqvtotal with its table, left with q", TQVTOTAL_PATH, {"books"}, "q", table_left},
    {"setup saving every default", SETUP_PATH, {}, test_support::SAVE_DEFAULTS, settings_saved},
};

ProcessResult run_limited(const LimitedRun& run, const test_support::TempDir& dir,
                          const std::string& limit) {
  test_support::DetachedRun options;
  options.program = PRLIMIT;
  options.args = {limit, "--", run.program};
  options.args.insert(options.args.end(), run.args.begin(), run.args.end());
  options.working_dir = dir.path();
  options.stdin_bytes = run.keys;
  options.env = {"LC_ALL=C.UTF-8"};
  return test_support::run_detached(options);
}

bool loader_refused(const ProcessResult& result) {
  return result.exit_status == 127 &&
         (result.err.find("error while loading shared libraries") != std::string::npos ||
          result.err.find("cannot allocate TLS") != std::string::npos);
}

TEST(RunLimits, every_memory_limit_ends_normally_or_with_the_memory_message) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer reserves more address space than any limit here";
#endif
  if (::access(PRLIMIT, X_OK) != 0) GTEST_SKIP() << "needs prlimit";
  struct Limit {
    const char* option;
    long step;  // finer than the stretch that used to abort (some 60 KiB and more)
  } limits[] = {{"--as", 8 * KIB}, {"--data", 8 * KIB}};
  for (const LimitedRun& run : RUNS) {
    for (const Limit& limit : limits) {
      SCOPED_TRACE(std::string(run.label) + " " + limit.option);
      test_support::TempDir dir;
      test_support::write_file(dir.file("books.tqv"),
                               test_support::catalogue({{1000, 20240105}, {500, 20241231}}));
      auto at = [&](long bytes) {
        if (run.program == std::string(SETUP_PATH))
          test_support::write_file(dir.file("tovix.ini"), OLD_SETTINGS);
        return run_limited(run, dir, std::string(limit.option) + "=" + std::to_string(bytes));
      };
      // The lowest limit (in steps of 256 KiB) with a normal run; the fine
      // sweep goes up to it from 2 MiB below.
      long enough = 256 * KIB;
      while (enough < 256 * 1024 * KIB && !run.normal(at(enough), dir)) enough += 256 * KIB;
      ASSERT_LT(enough, 256 * 1024 * KIB) << "no limit let the run end normally";
      int out_of_memory = 0;
      bool started = false;  // the dynamic linker or the program spoke at a lower limit
      for (long bytes = std::max(limit.step, enough - 2048 * KIB); bytes <= enough;
           bytes += limit.step) {
        SCOPED_TRACE(bytes / KIB);
        ProcessResult result = at(bytes);
        ASSERT_FALSE(result.timed_out);
        if (!started && result.signal == SIGSEGV && result.out.empty() && result.err.empty())
          continue;
        started = true;
        ASSERT_EQ(result.signal, 0) << result.err;
        if (loader_refused(result)) continue;
        if (run.normal(result, dir)) continue;
        ASSERT_EQ(result.exit_status, 255) << result.err;
        ASSERT_TRUE(result.err.starts_with(NO_MEMORY) || result.err.starts_with(NO_MEMORY_UTF8))
            << result.err;
        if (run.program == std::string(SETUP_PATH)) {
          EXPECT_EQ(dir.read("tovix.ini"), OLD_SETTINGS);
        }
        ++out_of_memory;
      }
      EXPECT_GT(out_of_memory, 0) << "no limit met the memory message";
    }
  }
}

// tqvtotal's data into a file under a file-size limit: nothing at all fits,
// or the limit falls within the data.
TEST(RunLimits, data_into_a_file_under_a_size_limit_is_a_failed_write) {
  test_support::TempDir dir;
  std::vector<test_support::Book> books;
  for (int month = 1; month <= 12; ++month)
    books.push_back({100 * month, 20240001L + month * 100L});
  test_support::write_file(dir.file("books.tqv"), test_support::catalogue(books));
  for (const char* option : {"--csv", "--json"}) {
    for (long limit : {0L, 100L}) {
      if (limit == 0 && test_support::SANITIZER_WRITES_AT_START) continue;
      for (bool ignored : {false, true}) {
        SCOPED_TRACE(std::string(option) + " limit " + std::to_string(limit) +
                     (ignored ? " ignored" : " default"));
        test_support::DetachedRun run;
        run.program = "/bin/sh";
        run.args = {"-c", "exec \"$0\" \"$@\" >data", TQVTOTAL_PATH, option, "books"};
        run.working_dir = dir.path();
        run.env = {"LC_ALL=C.UTF-8"};
        run.file_size_limit = limit;
        run.ignore_xfsz = ignored;
        ProcessResult result = test_support::run_detached(run);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exit_status, 255);
        EXPECT_EQ(result.err,
                  "標準出力に書き込めません: " + std::string(std::strerror(EFBIG)) + "\n");
        EXPECT_EQ(dir.read("data").size(), static_cast<size_t>(limit));
      }
    }
  }
}

}  // namespace
