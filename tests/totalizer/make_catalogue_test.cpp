// The catalogue writer that stands in for the editor: what the loading tests
// and the benchmark build on.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "support/catalogue_file.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "version.h"

namespace {

// Runs the catalogue writer as a child process and judges it by its exit status, its messages and
// the bytes of the file it leaves. make() serves the tests that call the program by its built
// path; the last test starts it through a symlink instead, since there the name it is called by
// matters. Each test works in its own TempDir, and a run that must succeed is asserted before its
// output is read.
test_support::ProcessResult make(std::vector<std::string> args) {
  test_support::ProcessOptions options;
  options.args = std::move(args);
  return test_support::run_process(MAKE_CATALOGUE_PATH, options);
}

TEST(MakeCatalogue, writes_the_bundled_sample_from_its_list) {
  test_support::TempDir dir;
  std::string examples = std::string(FIXTURE_DIR) + "/../../examples/";
  ASSERT_EQ(make({examples + "sample.txt", dir.file("sample.tqv")}).exit_status, 0);
  EXPECT_EQ(dir.read("sample.tqv"), test_support::read_file(examples + "sample.tqv"));
}

TEST(MakeCatalogue, writes_records_of_19_shift_jis_lines_with_crlf) {
  test_support::TempDir dir;
  dir.write("list.txt",
            "# comment\n"
            "1500|20240315|\xe7\x8c\xab|\xe5\xb1\xb1\xe7\x94\xb0\n"  // 猫|山田
            "\n"
            "|\n"
            "-|19991231|t|a|p|s|978|A-1|note\n");
  auto result = make({dir.file("list.txt"), dir.file("out.tqv")});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  std::string expected =
      test_support::catalogue_header(3) +
      test_support::join({"1", "\x94\x4c", "\x8e\x52\x93\x63", "", "", "", "1", "1500", "0", "", "",
                          "0", "20240315", "0", "", "", "", "", ""}) +
      test_support::join(
          {"2", "", "", "", "", "", "1", "-1", "0", "", "", "0", "0", "0", "", "", "", "", ""}) +
      test_support::join({"3", "t", "a", "p", "s", "", "1", "-1", "0", "978", "A-1", "0",
                          "19991231", "0", "note", "", "", "", ""});
  EXPECT_EQ(dir.read("out.tqv"), expected);
}

TEST(MakeCatalogue, random_books_depend_on_the_seed_alone) {
  test_support::TempDir dir;
  ASSERT_EQ(make({"--random", "500", "--seed", "3", "--years", "2001-2003", dir.file("a.tqv")})
                .exit_status,
            0);
  ASSERT_EQ(make({"--random", "500", "--seed", "3", "--years", "2001-2003", dir.file("b.tqv")})
                .exit_status,
            0);
  ASSERT_EQ(make({"--random", "500", "--seed", "4", "--years", "2001-2003", dir.file("c.tqv")})
                .exit_status,
            0);
  // The two runs differ only in the output name, so this also shows that the name has no influence
  // on the books.
  EXPECT_EQ(dir.read("a.tqv"), dir.read("b.tqv"));
  EXPECT_NE(dir.read("a.tqv"), dir.read("c.tqv"));
  // The header for 500 books is 19 bytes long; the comparison stops before the first record.
  EXPECT_EQ(dir.read("a.tqv").substr(0, 19), test_support::catalogue_header(500));
}

// The limits are tried one step beyond: 65535 against 65534, 64 bytes against 63, and ten fields
// where the nine of the full line above are accepted.
TEST(MakeCatalogue, refuses_what_a_catalogue_cannot_hold) {
  test_support::TempDir dir;
  struct Case {
    const char* label;
    std::string line;
  } cases[] = {
      {"price above 65534", "65535|20240101|t"},
      {"price not a number", "12a|20240101|t"},
      {"date not a number", "100|2024-01-01|t"},
      {"ten fields", "1|2|3|4|5|6|7|8|9|10"},
      {"text longer than 63 bytes", "1|2|" + std::string(64, 'x')},
      {"text Shift-JIS cannot hold", "1|2|\xf0\x9f\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    dir.write("bad.txt", c.line + "\n");
    auto result = make({dir.file("bad.txt"), dir.file("bad.tqv")});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("bad.txt:1:"), std::string::npos) << result.err;
  }
}

// Installed as tqvmake, it names itself so in its help, its version line and
// its messages.
TEST(MakeCatalogue, names_itself_as_it_was_called) {
  test_support::TempDir dir;
  // The link leads to the same program, so only the name it is started by changes.
  std::filesystem::create_symlink(MAKE_CATALOGUE_PATH, dir.file("tqvmake"));
  // Wrong usage ends with 2, a list that cannot be read with 1.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_start, err_start;
  } cases[] = {
      {{"--help"},
       0,
       "Usage: tqvmake [OPTION]... LIST OUTPUT\n       tqvmake [OPTION]... --random N OUTPUT\n",
       ""},
      {{"--version"}, 0, "tqvmake (tovix tools) " + std::string(TOVIX_VERSION) + "\n", ""},
      {{}, 2, "", "Usage: tqvmake "},
      {{dir.file("missing.txt"), dir.file("out.tqv")}, 1, "", "tqvmake: cannot read "},
  };
  for (const Case& c : cases) {
    // The case without arguments has no args[0] to use as its label.
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
    test_support::ProcessOptions options;
    options.args = c.args;
    auto result = test_support::run_process(dir.file("tqvmake"), options);
    EXPECT_EQ(result.exit_status, c.status);
    // Every string starts with the empty one, so a case checks only the stream for which it gives
    // a text.
    EXPECT_TRUE(result.out.starts_with(c.out_start)) << result.out;
    EXPECT_TRUE(result.err.starts_with(c.err_start)) << result.err;
  }
}

}  // namespace
