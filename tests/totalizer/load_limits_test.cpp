// tqvtotal at the edges of its loading, as a whole program: names of any
// length and depth, many names typed in another case, little memory, the
// table's limits, and the order of its lines when both streams go into one
// pipe. The limits are set on the child through prlimit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "loading_texts.h"
#include "support/catalogue_file.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using test_support::record;

using loading_texts::LOADING;
using loading_texts::NO_FILE;
using loading_texts::NO_MEMORY;
using loading_texts::TITLE;
using loading_texts::USAGE;
const char PRLIMIT[] = "/usr/bin/prlimit";

bool have(const char* program) { return ::access(program, X_OK) == 0; }

test_support::ProcessResult run_in(const test_support::TempDir& dir, std::vector<std::string> args,
                                   std::vector<std::string> limits = {}) {
  test_support::ProcessOptions options;
  options.args = std::move(args);
  options.working_dir = dir.path();
  if (!limits.empty()) {
    options.prefix = {PRLIMIT};
    options.prefix.insert(options.prefix.end(), limits.begin(), limits.end());
    options.prefix.push_back("--");
  }
  return test_support::run_process(TQVTOTAL_PATH, options);
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(LoadLimits, a_name_of_any_length_or_depth_gives_its_message_or_its_file) {
  if (!have(PRLIMIT)) GTEST_SKIP() << "needs prlimit";
  test_support::TempDir dir;
  // A real path 600 directories deep, typed in the other case.
  const std::string deep = repeated("d/", 600);
  std::filesystem::create_directories(dir.file(deep));
  test_support::write_catalogue(dir, deep + "books.tqv", 1, record("100", "20240101"));
  struct Case {
    const char* label;
    std::string name;
    int status;
    std::string reason;  // after the name, for status 255
  } cases[] = {
      {"50 KB of components", repeated("x/", 25000) + "f.tqv", 255, "File name too long"},
      {"6 KB of components", repeated("x/", 3000) + "f.tqv", 255, "File name too long"},
      {"4 KB, none of them there", repeated("x/", 2040) + "f.tqv", 255,
       "No such file or directory"},
      {"one component of 100 KB", std::string(100000, 'n') + ".tqv", 255, "File name too long"},
      {"600 directories in the other case", repeated("D/", 600) + "BOOKS.TQV", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A small stack: a lookup that recursed per component would overflow it.
    auto result = run_in(dir, {c.name}, {"--stack=1048576"});
    EXPECT_FALSE(result.timed_out);
    ASSERT_EQ(result.exit_status, c.status) << result.err.substr(0, 200);
    if (c.status == 255) {
      EXPECT_EQ(result.err, NO_FILE + c.name + ": " + c.reason + "\n" + USAGE);
    }
  }
}

// The directory's openings and reads in a run, as strace shows them.
int directory_readings(const std::string& trace) {
  std::istringstream lines(trace);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("O_DIRECTORY") != std::string::npos) ++count;
  }
  return count;
}

TEST(LoadLimits, names_in_the_other_case_read_their_directory_once) {
  if (!test_support::strace_works())
    GTEST_SKIP() << "strace is not installed or may not trace here";
  test_support::TempDir dir;
  std::filesystem::create_directory(dir.file("data"));
  for (int i = 0; i < 3000; ++i) dir.write("data/BOOK" + std::to_string(i) + ".TQV", "");
  test_support::write_catalogue(dir, "data/BOOKS.TQV", 1, record("100", "20240101"));
  test_support::ProcessOptions options;
  options.working_dir = dir.path();
  options.env = {"ASAN_OPTIONS=detect_leaks=0"};  // the leak checker cannot run under ptrace
  options.args = {"-f", "-qq", "-o", dir.file("trace"), "-e", "trace=openat,open", TQVTOTAL_PATH};
  for (int i = 0; i < 500; ++i) options.args.push_back("data/books");
  options.args.push_back("data/book1*.tqv");  // the wildcard uses the same reading
  auto result = test_support::run_process("/usr/bin/strace", options);
  ASSERT_EQ(result.exit_status, 255) << result.err;  // the empty BOOK1*.TQV have no header
  EXPECT_NE(result.out.find("[data/books.tqv] ---     1 record.\n"), std::string::npos);
  EXPECT_EQ(directory_readings(dir.read("trace")), 1) << dir.read("trace").substr(0, 2000);
}

// Another program keeps writing the directory while the names are looked
// up: the listing read for the first name answers for all the others, which
// it holds, however often the directory changes meanwhile.
TEST(LoadLimits, a_busy_directory_is_not_read_again_for_names_its_listing_holds) {
  if (!test_support::strace_works())
    GTEST_SKIP() << "strace is not installed or may not trace here";
  test_support::TempDir dir;
  std::filesystem::create_directory(dir.file("data"));
  for (int i = 0; i < 2000; ++i) dir.write("data/E" + std::to_string(i), "");
  for (int i = 0; i < 200; ++i)
    test_support::write_catalogue(dir, "data/B" + std::to_string(i) + ".TQV", 1,
                                  record("100", "20240101"));
  std::atomic<bool> writing{true};
  std::atomic<int> changes{0};
  std::thread writer([&] {
    while (writing) {
      dir.write("data/busy", "");
      std::filesystem::remove(dir.file("data/busy"));
      ++changes;
    }
  });
  test_support::ProcessOptions options;
  options.working_dir = dir.path();
  options.env = {"ASAN_OPTIONS=detect_leaks=0"};  // the leak checker cannot run under ptrace
  options.args = {"-f",          "-qq",  "-o", dir.file("trace"), "-e", "trace=openat,open",
                  TQVTOTAL_PATH, "--csv"};
  for (int i = 0; i < 200; ++i) options.args.push_back("data/b" + std::to_string(i));
  auto result = test_support::run_process("/usr/bin/strace", options);
  writing = false;
  writer.join();
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_NE(result.out.find("2024,1,200,20000\n"), std::string::npos) << result.out;
  EXPECT_GT(changes.load(), 0);
  EXPECT_EQ(directory_readings(dir.read("trace")), 1) << dir.read("trace").substr(0, 2000);
}

// Whatever the memory, a run ends with its table or with the memory message
// and 255; never with an uncaught exception or a crash. Below some 5 MB the
// dynamic linker cannot map the libraries and says so (127) before the
// program starts.
TEST(LoadLimits, little_memory_ends_through_the_memory_message) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer reserves more address space than any limit here";
#endif
  if (!have(PRLIMIT)) GTEST_SKIP() << "needs prlimit";
  test_support::TempDir dir;
  // Many months (a grown table and index), many entries (the expansion).
  std::string books;
  for (int year = 1700; year < 2000; ++year) {
    for (int month = 1; month <= 40; ++month)
      books += record("1", std::to_string(year * 10000 + month * 100 + 1));
  }
  test_support::write_catalogue(dir, "months.tqv", 12000, books);
  for (int i = 0; i < 2000; ++i)
    test_support::write_catalogue(dir, "a" + std::to_string(i) + ".tqv", 0, "");
  int ended_with_table = 0, ended_without_memory = 0;
  for (long kib = 4096; kib <= 24576; kib += 512) {
    SCOPED_TRACE(kib);
    auto result = run_in(dir, {"MONTHS", "a*.tqv"}, {"--as=" + std::to_string(kib * 1024)});
    ASSERT_EQ(result.signal, 0) << result.err;
    if (result.exit_status == 127) {
      EXPECT_NE(result.err.find("error while loading shared libraries"), std::string::npos)
          << result.err;
    } else if (result.exit_status == 255) {
      EXPECT_TRUE(result.err.starts_with(NO_MEMORY)) << result.err;
      EXPECT_TRUE(result.err.ends_with(NO_MEMORY + USAGE)) << result.err;
      ++ended_without_memory;
    } else {
      ASSERT_EQ(result.exit_status, 0) << result.err;
      ++ended_with_table;
    }
  }
  EXPECT_GT(ended_without_memory, 0) << "no limit was low enough to be met";
  EXPECT_GT(ended_with_table, 0) << "no limit was high enough for the run";
}

// A memory limit never changes the answer: where the threads beside the
// calling one cannot have their memory, the files are read by fewer of
// them, down to the calling thread alone, and every mode gives what one
// thread gives under the same limit.
TEST(LoadLimits, every_memory_limit_gives_the_bytes_of_one_thread) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer reserves more address space than any limit here";
#endif
  if (!have(PRLIMIT)) GTEST_SKIP() << "needs prlimit";
  test_support::TempDir dir;
  std::vector<std::string> names;
  for (int file = 0; file < 8; ++file) {
    std::string books;
    for (int i = 0; i < 3000; ++i)
      books += record(std::to_string(i % 900),
                      std::to_string(19900101 + (i % 35) * 10000 + (file % 12) * 100));
    names.push_back("f" + std::to_string(file) + ".tqv");
    test_support::write_catalogue(dir, names.back(), 3000, books);
  }
  int loaded = 0;
  for (const char* mode : {"--csv", "--json", "--html"}) {
    for (long kib = 4096; kib <= 12288; kib += 512) {
      SCOPED_TRACE(testing::Message() << mode << " at " << kib << " KiB");
      const std::vector<std::string> limit = {"--as=" + std::to_string(kib * 1024)};
      std::vector<std::string> one = {mode, "--jobs=1"}, many = {mode, "--jobs=8"};
      one.insert(one.end(), names.begin(), names.end());
      many.insert(many.end(), names.begin(), names.end());
      const auto alone = run_in(dir, one, limit);
      const auto beside = run_in(dir, many, limit);
      EXPECT_EQ(beside.exit_status, alone.exit_status) << beside.err;
      EXPECT_EQ(beside.out, alone.out);
      EXPECT_EQ(beside.err, alone.err);
      if (alone.exit_status == 0) ++loaded;
    }
  }
  EXPECT_GT(loaded, 0) << "no limit was high enough for the run";
}

TEST(LoadLimits, a_limit_of_the_table_is_named_with_the_file_where_it_was_reached) {
  test_support::TempDir dir;
  test_support::write_catalogue(dir, "first.tqv", 1, record("1", "20240101"));
  std::string month;
  for (int i = 0; i < 32768; ++i) month += record("1", "20240115");
  test_support::write_catalogue(dir, "month.tqv", 32768 - 1,
                                month);  // 1 + 32766 fit; one more here
  std::string months;
  for (int year = 1601; year < 2000; ++year) {
    for (int m = 0; m < 99; ++m) months += record("1", std::to_string(year * 10000 + m * 100 + 1));
  }
  test_support::write_catalogue(dir, "months.tqv", 32767, months);
  std::string years;
  for (int year = 1; year <= 399; ++year) years += record("1", std::to_string(year * 10000 + 101));
  test_support::write_catalogue(dir, "years.tqv", 399, years);  // with first.tqv's 2024: 400
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"first", "month"}, "month.tqv: more than 32767 books in one month"},
      {{"first", "months"}, "months.tqv: more than 32767 months"},
      {{"first", "years", "first"}, "years.tqv: more than 399 years"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto result = run_in(dir, c.args);
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_EQ(result.err, NO_MEMORY + c.line + "\n" + USAGE);
  }
}

TEST(LoadLimits, both_streams_into_one_pipe_read_in_the_order_of_events) {
  test_support::TempDir dir;
  test_support::write_catalogue(dir, "good.tqv", 2,
                                record("1", "20240101") + record("2", "20240102"));
  test_support::ProcessOptions options;
  options.args = {"good", "missing"};
  options.working_dir = dir.path();
  options.merge_stderr = true;
  auto result = test_support::run_process(TQVTOTAL_PATH, options);
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_EQ(result.out, TITLE + LOADING + " 0 --- [good.tqv     ] ---     2 record.\n" +
                            " 1 --- [missing.tqv  ] --- " + NO_FILE +
                            "missing.tqv: No such file or directory\n" + USAGE);
}

}  // namespace
