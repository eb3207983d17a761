// tqvtotal gives the same bytes whatever the number of threads that load:
// a table of file lists (a big set, each kind of failure at the first, a
// middle and the last place, limits that only the files together reach)
// run with --jobs=1 and --jobs=8, in the browser with piped keys, as CSV
// and as JSON, compared byte for byte: standard output and error, the exit
// status and the table files the keys wrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/catalogue_file.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

using test_support::record;

struct Outcome {
  int status;
  std::string out, err;
  std::map<std::string, std::string> tables;  // the .tbl files written, by name
};

// Runs tqvtotal with args in dir, piping keys, and takes the table files it
// wrote away.
Outcome run(const test_support::TempDir& dir, const std::vector<std::string>& args,
            const std::string& keys) {
  test_support::ProcessOptions options;
  options.args = args;
  options.working_dir = dir.path();
  options.stdin_bytes = keys;
  auto result = test_support::run_process(TQVTOTAL_PATH, options);
  Outcome outcome{result.exit_status, result.out, result.err, {}};
  for (const std::string& name : dir.entries()) {
    if (!name.ends_with(".tbl")) continue;
    outcome.tables[name] = dir.read(name);
    std::filesystem::remove(dir.file(name));
  }
  return outcome;
}

std::string repeated_records(int count, const std::string& date) {
  std::string books;
  for (int i = 0; i < count; ++i) books += record("3", date);
  return books;
}

std::string distinct_months(int count, int first_year) {
  std::string books;
  for (int i = 0; i < count; ++i)
    books += record("1", std::to_string((first_year + i / 99) * 10000 + (i % 99) * 100 + 1));
  return books;
}

std::string distinct_years(int first, int count) {
  std::string books;
  for (int year = first; year < first + count; ++year)
    books += record("2", std::to_string(year * 10000 + 101));
  return books;
}

class Jobs : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new test_support::TempDir;
    const test_support::TempDir& dir = *folder;
    for (int i = 0; i < 12; ++i) {
      const std::string name = "big" + std::to_string(i) + ".tqv";
      test_support::ProcessOptions make;
      make.args = {"--random",    std::to_string(1500 + 700 * i),
                   "--seed",      std::to_string(i + 1),
                   "--years",     "1950-2024",
                   dir.file(name)};
      ASSERT_EQ(test_support::run_process(MAKE_CATALOGUE_PATH, make).exit_status, 0);
    }
    test_support::write_catalogue(
        dir, "small.tqv", 3,
        record("100", "20240101") + record("-1", "0") + record("65535", "19991231"));
    std::filesystem::create_directory(dir.file("folder.tqv"));
    dir.write("revision.tqv", "Tessaquilvaran1.2" + test_support::catalogue_header(1).substr(17) +
                                  record("1", "20240101"));
    dir.write("count.tqv",
              test_support::catalogue_header(1).substr(0, 18));  // cut within the count
    // 1 + 20000 books of one month fit; 20000 more do not.
    test_support::write_catalogue(dir, "month_a.tqv", 20000, repeated_records(20000, "20200315"));
    test_support::write_catalogue(dir, "month_b.tqv", 20000, repeated_records(20000, "20200301"));
    // 20000 months each: more than 32767 cells only together.
    test_support::write_catalogue(dir, "months_a.tqv", 20000, distinct_months(20000, 1000));
    test_support::write_catalogue(dir, "months_b.tqv", 20000, distinct_months(20000, 3000));
    // 200 years each: 400 only together.
    test_support::write_catalogue(dir, "years_a.tqv", 200, distinct_years(1000, 200));
    test_support::write_catalogue(dir, "years_b.tqv", 200, distinct_years(1500, 200));
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  static test_support::TempDir* folder;
};

test_support::TempDir* Jobs::folder = nullptr;

std::vector<std::string> big_set() {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("big" + std::to_string(i));
  return names;
}

// The big set with name put at place (0, the middle or the last).
std::vector<std::string> with_at(const std::string& name, std::size_t place) {
  std::vector<std::string> names = big_set();
  names.insert(names.begin() + static_cast<long>(place), name);
  return names;
}

TEST_F(Jobs, every_file_list_gives_the_same_bytes_on_one_thread_and_on_eight) {
  struct Case {
    const char* label;
    std::vector<std::string> names;
    int status;             // with one thread
    const char* told = "";  // a line standard error holds
  } cases[] = {
      {"the big set", big_set(), 0},
      {"the big set, a small file and the big set",
       [] {
         auto names = big_set();
         names.push_back("small");
         for (const std::string& name : big_set()) names.push_back(name);
         return names;
       }(),
       0},
      {"missing, first", with_at("missing", 0), 255},
      {"missing, middle", with_at("missing", 6), 255, "missing.tqv: No such file or directory\n"},
      {"missing, last", with_at("missing", 12), 255},
      {"a directory, first", with_at("folder.tqv", 0), 255},
      {"a directory, middle", with_at("folder.tqv", 6), 255},
      {"a directory, last", with_at("folder.tqv", 12), 255, "folder.tqv: Is a directory\n"},
      {"a bad revision, first", with_at("revision", 0), 255},
      {"a bad revision, middle", with_at("revision", 6), 255},
      {"a bad revision, last", with_at("revision", 12), 255},
      {"a header cut in its count, first", with_at("count", 0), 255},
      {"a header cut in its count, middle", with_at("count", 6), 255},
      {"a header cut in its count, last", with_at("count", 12), 255},
      {"two failures: the first is told",
       {"big1", "revision", "big2", "missing", "big3"},
       255,
       "\n  Usage"},
      {"a month's books only together",
       {"big0", "month_a", "big1", "month_b", "big2"},
       255,
       "month_b.tqv: more than 32767 books in one month\n"},
      {"months only together",
       {"months_a", "big0", "months_b", "big1"},
       255,
       "months_b.tqv: more than 32767 months\n"},
      {"years only together",
       {"small", "years_a", "big3", "years_b", "small"},
       255,
       "years_b.tqv: more than 399 years\n"},
      {"one of each kind, the month limit first",
       {"month_a", "month_b", "missing", "revision"},
       255,
       "month_b.tqv: more than 32767 books in one month\n"},
  };
  // Keys: the table of the latest year, the years before it down to the
  // undated view, each exported; then the end of the input.
  std::string keys;
  for (int i = 0; i < 80; ++i) keys += "p\x0b";  // Ctrl-K, the up key's code, from a pipe
  struct Mode {
    const char* label;
    std::vector<std::string> options;
  } modes[] = {{"browser", {}}, {"csv", {"--csv"}}, {"json", {"--json"}}};
  for (const Case& c : cases) {
    for (const Mode& mode : modes) {
      SCOPED_TRACE(std::string(c.label) + ", " + mode.label);
      std::vector<Outcome> outcomes;
      for (const char* jobs : {"--jobs=1", "--jobs=8"}) {
        std::vector<std::string> args = mode.options;
        args.push_back(jobs);
        args.insert(args.end(), c.names.begin(), c.names.end());
        outcomes.push_back(run(*folder, args, keys));
      }
      const Outcome& one = outcomes[0];
      const Outcome& eight = outcomes[1];
      ASSERT_EQ(one.status, c.status) << one.err;
      EXPECT_NE(one.err.find(c.told), std::string::npos) << one.err;
      EXPECT_EQ(eight.status, one.status);
      EXPECT_EQ(eight.out, one.out);
      EXPECT_EQ(eight.err, one.err);
      EXPECT_EQ(eight.tables, one.tables);
      if (c.status == 0 && mode.options.empty()) {
        EXPECT_GT(one.tables.size(), 60u) << "the keys exported the years";
      }
    }
  }
}

// Threads that cannot be started (a limit of one process for the user, who
// runs something already) leave the files to fewer: the same bytes as one
// thread. As root the limit binds only once the user is dropped, so the
// runs are made as the unprivileged user then.
TEST_F(Jobs, threads_that_cannot_be_started_leave_the_files_to_fewer) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "needs prlimit";
  const int uid = test_support::refused_uid();
  test_support::TempDir bin_dir;
  const std::string program = test_support::program_for_refused(bin_dir, TQVTOTAL_PATH);
  std::filesystem::permissions(
      folder->path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                          std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                          std::filesystem::perms::others_exec);
  std::vector<std::string> names = big_set();
  names.push_back("small");
  auto run_as = [&](const std::vector<std::string>& limits, const char* jobs) {
    test_support::ProcessOptions options;
    options.args = {"--csv", jobs};
    options.args.insert(options.args.end(), names.begin(), names.end());
    options.working_dir = folder->path();
    options.as_uid = uid;
    if (!limits.empty()) {
      options.env = {
          "ASAN_OPTIONS=detect_leaks=0"};  // the leak checker needs a thread of its own at exit
      options.prefix = {"/usr/bin/prlimit"};
      options.prefix.insert(options.prefix.end(), limits.begin(), limits.end());
      options.prefix.push_back("--");
    }
    return test_support::run_process(program, options);
  };
  const auto one = run_as({}, "--jobs=1");
  if (one.exit_status == 126 || one.exit_status == 127)
    GTEST_SKIP() << "the program cannot run as uid " << uid;
  ASSERT_EQ(one.exit_status, 0) << one.err;
  const auto limited = run_as({"--nproc=1"}, "--jobs=8");
  EXPECT_EQ(limited.exit_status, 0) << limited.err;
  EXPECT_EQ(limited.err, "");
  EXPECT_EQ(limited.out, one.out);
}

TEST_F(Jobs, a_bad_number_of_threads_is_told_and_nothing_is_loaded) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--jobs=0", "small"}, {"--jobs=257", "small"}, {"--jobs", "x", "small"}, {"--jobs"}}) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    auto result = run(*folder, args, "");
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(
        result.err,
        "tqvtotal: --jobs takes one number from 1 to 256, given once (see tqvtotal --help)\n");
  }
}

}  // namespace
