// Every view of the bundled sample catalogue as the whole program exports
// it: the keys piped in step from the latest year down to the undated view,
// p at each, and every table file must stand byte for byte as in
// tests/fixtures/sample_views/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fixture_file.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "version.h"

namespace {

const std::string SAMPLE = std::string(FIXTURE_DIR) + "/../../examples/sample.tqv";
const std::string VIEWS = std::string(FIXTURE_DIR) + "/sample_views/";

TEST(SampleViews, every_view_exported_with_piped_keys_matches_its_table_file) {
  test_support::TempDir dir;
  std::filesystem::copy_file(SAMPLE, dir.file("sample.tqv"));
  test_support::ProcessOptions options;
  options.args = {"sample.tqv"};
  options.working_dir = dir.path();
  // p at the latest year, then ↑ p six times more: 2023 .. 2019, undated.
  std::string keys = "p";
  for (int i = 0; i < 6; ++i) keys += "\x0bp";
  options.stdin_bytes = keys + "q";
  const test_support::ProcessResult result = test_support::run_process(TQVTOTAL_PATH, options);
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, std::string("TQV Data Totalizer  --- Rev ") + TOVIX_VERSION +
                            "\nNow Loading ...... \n"
                            " 0 --- [sample.tqv   ] ---   320 record.\n\x1b[>1h\x1b[>1l");
  for (const char* name :
       {"2024.tbl", "2023.tbl", "2022.tbl", "2021.tbl", "2020.tbl", "2019.tbl", "unknown.tbl"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dir.read(name), test_support::read_fixture(VIEWS + name));
  }
}

}  // namespace
