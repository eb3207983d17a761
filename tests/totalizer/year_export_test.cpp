// The table file of the p key: its bytes, its name, its replacement and
// what happens when it cannot be written.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/file_replace.h"
#include "support/fixture_file.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "year_view_scenarios.h"

namespace {

using year_view_test::Scenario;

// "ファイル出力できません: " as the program writes it.
const std::string EXPORT_FAILED =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x8f\x6f\x97\xcd\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1: ";

using year_view_test::scenario_named;

// Each test runs in a fresh directory of its own, the current directory.
class YearExport : public ::testing::Test {
 protected:
  // export_year_table is given no directory and writes under a bare name such as 2024.tbl, so the
  // current directory decides where the file lands.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  // Moves back out before tmp_ is destroyed, since the fixture's members outlive TearDown.
  void TearDown() override { std::filesystem::current_path(previous_); }
  std::vector<std::string> entries() const { return tmp_.entries(); }
  // Must stay declared before dir_: members are initialised in the order of declaration, and dir_
  // calls tmp_.path().
  test_support::TempDir tmp_;
  std::string dir_ = tmp_.path();
  std::filesystem::path previous_;
};

TEST_F(YearExport, each_view_writes_its_named_file_byte_for_byte) {
  struct Case {
    const char* scenario;
    const char* file;
  };
  const Case cases[] = {
      {"latest_year", "2024.tbl"},
      {"undated", "unknown.tbl"},
      {"seven_digits", "2021.tbl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    const Scenario& scenario = scenario_named(c.scenario);
    // A dated view names its file after the year shown, so position 3 of latest_year gives
    // 2024.tbl; the undated view gives unknown.tbl.
    EXPECT_TRUE(export_year_table(year_view_test::tally_of(scenario),
                                  year_view_test::undated_flag(scenario), scenario.position)
                    .ok());
    std::string written = test_support::read_file(c.file);
    EXPECT_EQ(written, test_support::read_fixture(
                           year_view_test::fixture_path(std::string(c.scenario) + ".tbl")));
    // The screen has 23 lines; the file leaves out the key help, which makes 22.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 22);
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
  }
}

TEST_F(YearExport, the_file_holds_the_screen_table_without_key_help_with_cr_lf) {
  // Same numbers and the same bars cell for cell, in every view.
  for (const Scenario& scenario : year_view_test::scenarios()) {
    SCOPED_TRACE(scenario.name);
    const IndexedTally tally = year_view_test::tally_of(scenario);
    YearTableView view =
        year_table_view(tally, year_view_test::undated_flag(scenario), scenario.position);
    std::string expected;
    // The same line builder serves screen and file. Asking it for the screen's two-byte ending and
    // swapping those bytes shows that nothing but the line end differs.
    for (std::string line : year_table_lines(view, "\n\r")) {
      line.replace(line.size() - 2, 2, "\r\n");
      expected += line;
    }
    EXPECT_EQ(year_table_file_image(view), expected);
  }
}

TEST_F(YearExport, p_on_two_years_leaves_two_files) {
  const Scenario& scenario = scenario_named("latest_year");
  const IndexedTally tally = year_view_test::tally_of(scenario);
  // The scenario's years are 2022, 2023 and 2024, so positions 3 and 2 write 2024.tbl and then
  // 2023.tbl.
  export_year_table(tally, 0, 3);
  export_year_table(tally, 0, 2);
  EXPECT_EQ(entries(), (std::vector<std::string>{"2023.tbl", "2024.tbl"}));
  EXPECT_NE(test_support::read_file("2023.tbl"), test_support::read_file("2024.tbl"));
}

TEST_F(YearExport, p_twice_replaces_the_first_table) {
  const Scenario& scenario = scenario_named("latest_year");
  IndexedTally tally = year_view_test::tally_of(scenario);
  export_year_table(tally, 0, 3);
  std::string first = test_support::read_file("2024.tbl");
  // Index 3 is key 202401, after the undated cell, 202211 and 202305. Only the amount changes, not
  // a key, so the year index built earlier still fits the table.
  tally.tally.table[3].amount = 1234567;  // January: a wider line, the file grows
  export_year_table(tally, 0, 3);
  std::string second = test_support::read_file("2024.tbl");
  EXPECT_NE(second, first);
  EXPECT_EQ(second, year_table_file_image(year_table_view(tally, 0, 3)));
  EXPECT_EQ(entries(), std::vector<std::string>{"2024.tbl"});
}

TEST_F(YearExport, a_failed_write_keeps_the_old_table_and_is_reported) {
  std::ofstream("2024.tbl", std::ios::binary) << "old table\r\n";
  const IndexedTally tally = year_view_test::tally_of(scenario_named("latest_year"));
  // The prepared failure hits only the next replacement; the export at the end of this test goes
  // through without a reset.
  platform::fail_next_replace(platform::ReplaceStep::WRITE, ENOSPC);
  const platform::Status failed = export_year_table(tally, 0, 3);
  EXPECT_EQ(failed.message(), "2024.tbl: " + std::string(std::strerror(ENOSPC)));
  EXPECT_EQ(test_support::read_file("2024.tbl"), "old table\r\n");
  // One entry means that the failed attempt left no partial or temporary file beside the old
  // table.
  EXPECT_EQ(entries(), std::vector<std::string>{"2024.tbl"});

  // Standard error is not a terminal here, so the notice goes there too.
  testing::internal::CaptureStderr();
  report_export_failure(failed.message());
  std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(told, EXPORT_FAILED + "2024.tbl: " + std::strerror(ENOSPC) + "\n");

  // A later export succeeds.
  EXPECT_TRUE(export_year_table(tally, 0, 3).ok());
  EXPECT_EQ(test_support::read_file("2024.tbl"),
            year_table_file_image(year_table_view(tally, 0, 3)));
}

TEST_F(YearExport, an_export_into_a_directory_it_cannot_write_leaves_nothing) {
  // Permission bits do not bind every user, root for one. An empty reason means that the refusal
  // can be tested here.
  if (std::string why = test_support::why_writes_are_not_refused(); !why.empty())
    GTEST_SKIP() << why;
  // Mode 0555 allows listing and entering the directory but not creating a file in it, which gives
  // the EACCES expected below.
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  // The captured messages go beside the directory, not into it: a file inside could not be
  // created, and it would also spoil the check that the directory is empty.
  std::string told_path = dir_ + ".stderr";
  int status = test_support::run_refused([&] {
    FILE* told = std::fopen(told_path.c_str(), "w");
    // 98 tells a failed redirection apart from the normal 0, so the status check below catches it
    // before the text is compared.
    if (!told || ::dup2(fileno(told), STDERR_FILENO) < 0) return 98;
    const platform::Status failed =
        export_year_table(year_view_test::tally_of(scenario_named("undated")), 1, 0);
    report_export_failure(failed.message());
    return 0;
  });
  ::chmod(dir_.c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(test_support::read_file(told_path),
            EXPORT_FAILED + "unknown.tbl: " + std::strerror(EACCES) + "\n");
  // This file lies outside the test's own directory, so it is removed by hand.
  std::filesystem::remove(told_path);
}

}  // namespace
