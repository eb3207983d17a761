// The command line of tqvtotal: which run it asks for and which arguments
// are catalogue names; and --help, --version and "--" in whole runs.
#include "totalizer/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/catalogue_file.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "version.h"

namespace {

using Arguments = std::vector<std::string>;

// Puts a name to a RunKind so that a failed EXPECT_STREQ prints, say, "CSV" against "BROWSE"
// instead of two numbers. Both sides of the comparison pass through here, so a new enumerator
// needs its own case: two kinds that both fell through to "?" would compare equal and hide a
// mismatch.
const char* kind_name(RunKind kind) {
  switch (kind) {
    case RunKind::BROWSE:
      return "BROWSE";
    case RunKind::CSV:
      return "CSV";
    case RunKind::JSON:
      return "JSON";
    case RunKind::HTML:
      return "HTML";
    case RunKind::HELP:
      return "HELP";
    case RunKind::VERSION:
      return "VERSION";
    case RunKind::BAD_OPTIONS:
      return "BAD_OPTIONS";
    case RunKind::BAD_JOBS:
      return "BAD_JOBS";
  }
  return "?";
}

// Brackets each argument for SCOPED_TRACE, so the boundaries stay visible: {"--jobs", "8"} becomes
// "[--jobs][8]" while {"--jobs=8"} becomes "[--jobs=8]". An empty list gives an empty string.
std::string joined(const Arguments& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "[" + argument + "]";
  return text;
}

// Calls parse_command_line directly, with no process and no files. Names are compared for the HELP
// and BAD_OPTIONS rows too, so the parser has to go on collecting them after the kind is settled.
// Repeating one output form is accepted; only two different ones give BAD_OPTIONS, and --help or
// --version outranks an output form.
TEST(ParseCommandLine, options_come_before_the_names_and_double_dash_ends_them) {
  struct Case {
    Arguments arguments;
    RunKind kind;
    // What is left after the options, in the order typed and with nothing expanded: "*.tqv" stays
    // as it is.
    Arguments names;
  } cases[] = {
      {{}, RunKind::BROWSE, {}},
      {{"books"}, RunKind::BROWSE, {"books"}},
      {{"books", "more.tqv"}, RunKind::BROWSE, {"books", "more.tqv"}},
      {{"--csv", "books"}, RunKind::CSV, {"books"}},
      {{"--json", "a", "b"}, RunKind::JSON, {"a", "b"}},
      {{"--csv", "--csv", "a"}, RunKind::CSV, {"a"}},
      {{"--csv"}, RunKind::CSV, {}},
      // After the first name every argument is a name.
      {{"books", "--csv"}, RunKind::BROWSE, {"books", "--csv"}},
      {{"--csv", "books", "--json"}, RunKind::CSV, {"books", "--json"}},
      // "--" ends the options and is no name itself; a second one is a name.
      {{"--", "--csv"}, RunKind::BROWSE, {"--csv"}},
      {{"--json", "--", "-x", "--"}, RunKind::JSON, {"-x", "--"}},
      {{"--"}, RunKind::BROWSE, {}},
      // Every other argument means what it always meant: a catalogue name.
      {{"-h"}, RunKind::BROWSE, {"-h"}},
      {{"--cvs", "books"}, RunKind::BROWSE, {"--cvs", "books"}},
      {{"-"}, RunKind::BROWSE, {"-"}},
      {{"--CSV"}, RunKind::BROWSE, {"--CSV"}},
      {{"*.tqv"}, RunKind::BROWSE, {"*.tqv"}},
      // --help wins over everything, --version over the output form.
      {{"--help"}, RunKind::HELP, {}},
      {{"--csv", "--help", "books"}, RunKind::HELP, {"books"}},
      {{"--version", "--help"}, RunKind::HELP, {}},
      {{"--version"}, RunKind::VERSION, {}},
      {{"--json", "--version"}, RunKind::VERSION, {}},
      {{"--csv", "--json", "books"}, RunKind::BAD_OPTIONS, {"books"}},
      {{"--html", "a"}, RunKind::HTML, {"a"}},
      {{"--html", "--html", "--", "--html"}, RunKind::HTML, {"--html"}},
      {{"--html", "--csv", "a"}, RunKind::BAD_OPTIONS, {"a"}},
      {{"--json", "--html"}, RunKind::BAD_OPTIONS, {}},
      {{"--csv", "--json", "--html"}, RunKind::BAD_OPTIONS, {}},
      {{"--html", "--version"}, RunKind::VERSION, {}},
      {{"books", "--help"}, RunKind::BROWSE, {"books", "--help"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.arguments));
    CommandLine line = parse_command_line(c.arguments);
    EXPECT_STREQ(kind_name(line.kind), kind_name(c.kind));
    EXPECT_EQ(line.names, c.names);
  }
}

// The value counts, not its length: 23 digits that come to 256 are accepted, while twenty nines
// must be refused rather than overflow into something in range. A sign or a trailing letter spoils
// the number. --help still wins over a bad value, as the row with "--jobs=0" shows.
TEST(ParseCommandLine, jobs_takes_a_number_from_1_to_256_given_with_or_after_it) {
  struct Case {
    Arguments arguments;
    RunKind kind;
    // 0 stands both for an option not given and for one refused, so only the kind tells the two
    // apart.
    int jobs;
    Arguments names;
  } cases[] = {
      {{"books"}, RunKind::BROWSE, 0, {"books"}},
      {{"--jobs=1", "books"}, RunKind::BROWSE, 1, {"books"}},
      {{"--jobs", "8", "books"}, RunKind::BROWSE, 8, {"books"}},
      {{"--csv", "--jobs=256", "a", "b"}, RunKind::CSV, 256, {"a", "b"}},
      {{"--jobs", "3", "--json", "--", "--jobs=2"}, RunKind::JSON, 3, {"--jobs=2"}},
      {{"--jobs=007", "a"}, RunKind::BROWSE, 7, {"a"}},
      {{"--jobs=0004", "a"}, RunKind::BROWSE, 4, {"a"}},
      {{"--jobs", "00000000000000000000256", "a"}, RunKind::BROWSE, 256, {"a"}},
      // One value: given twice is refused, a bad value whatever follows it.
      {{"--jobs=2", "--jobs=5", "a"}, RunKind::BAD_JOBS, 0, {"a"}},
      {{"--jobs=0", "--jobs=4", "a"}, RunKind::BAD_JOBS, 0, {"a"}},
      {{"--jobs", "4", "--jobs=4", "a"}, RunKind::BAD_JOBS, 0, {"a"}},
      {{"--jobs=99999999999999999999", "a"}, RunKind::BAD_JOBS, 0, {"a"}},
      {{"--jobs=0", "a"}, RunKind::BAD_JOBS, 0, {"a"}},
      {{"--jobs=257", "a"}, RunKind::BAD_JOBS, 0, {"a"}},
      {{"--jobs=1000", "a"}, RunKind::BAD_JOBS, 0, {"a"}},
      {{"--jobs=", "a"}, RunKind::BAD_JOBS, 0, {"a"}},
      {{"--jobs=+4", "a"}, RunKind::BAD_JOBS, 0, {"a"}},
      {{"--jobs=4x", "a"}, RunKind::BAD_JOBS, 0, {"a"}},
      {{"--jobs", "-1", "a"}, RunKind::BAD_JOBS, 0, {"a"}},
      {{"--jobs", "a"}, RunKind::BAD_JOBS, 0, {}},  // "a" was taken as the value
      {{"--jobs"}, RunKind::BAD_JOBS, 0, {}},
      {{"--help", "--jobs=0"}, RunKind::HELP, 0, {}},
      {{"a", "--jobs=2"}, RunKind::BROWSE, 0, {"a", "--jobs=2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.arguments));
    CommandLine line = parse_command_line(c.arguments);
    EXPECT_STREQ(kind_name(line.kind), kind_name(c.kind));
    EXPECT_EQ(line.jobs, c.jobs);
    EXPECT_EQ(line.names, c.names);
  }
}

// --- whole runs ---

test_support::ProcessResult run_in(
    const test_support::TempDir& dir, Arguments args,
    test_support::StdoutMode mode = test_support::StdoutMode::CAPTURE) {
  // args came by value and is moved on from here, so a caller's table row is copied once and stays
  // intact for its trace.
  test_support::ProcessOptions options;
  options.args = std::move(args);
  // Relative names such as "-x" are looked up in the test's own folder, and a file the program
  // wrote under a relative name would turn up there, which the check for an empty folder relies
  // on.
  options.working_dir = dir.path();
  options.stdout_mode = mode;
  return test_support::run_process(TQVTOTAL_PATH, options);
}

// The folder stays empty, so "missing" names no file. Status 0 and an empty standard error show
// that help and version are answered without trying to load the names.
TEST(CommandLineRun, help_and_version_go_to_standard_output_with_status_0) {
  test_support::TempDir dir;
  struct Case {
    Arguments args;
    std::string out;
  } cases[] = {
      {{"--help"}, help_text()},
      {{"--help", "missing"}, help_text()},
      {{"--json", "--help"}, help_text()},
      {{"--version"}, version_text()},
      {{"--version", "missing"}, version_text()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    auto result = run_in(dir, c.args);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
  }
  // Starting from a std::string makes each + join text instead of adding to a pointer.
  EXPECT_EQ(version_text(), std::string("tqvtotal (tovix tools) ") + TOVIX_VERSION + "\n");
  // Only fragments are pinned, so the rest of the wording may change. The entry for "--" is
  // searched with its newline, indent and padding, because a bare "--" would also be found inside
  // "--csv".
  for (const char* part :
       {"Usage: tqvtotal [--csv | --json | --html] [--jobs N] [--] FILE...\n", "--csv", "--json",
        "--html", "--jobs N", "--version", "\n  --         ", "Up", "Down", "unknown.tbl",
        "RET, ESC, q", "Ctrl-C, Ctrl-\\", "Ctrl-Z"}) {
    EXPECT_NE(help_text().find(part), std::string::npos) << part;
  }
  // Passes 0x20 to 0x7E and the newline; tabs and carriage returns fail. A byte from 0x80 up fails
  // whether char is signed (it is negative) or unsigned (it is above 0x7E).
  for (char c : help_text()) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "plain ASCII";
  // Help that cannot be written is told, and the run fails.
  auto full = run_in(dir, {"--help"}, test_support::StdoutMode::FULL);
  EXPECT_EQ(full.exit_status, 255);
  // This is the system's text for ENOSPC: the message has to give the cause, not just say that
  // writing failed.
  EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
  EXPECT_TRUE(test_support::entries(dir.path()).empty()) << "nothing written into the folder";
}

// The files hold one and two records, so the count in the progress line shows which of them was
// loaded. The names are typed without .tqv, which the program adds.
TEST(CommandLineRun, names_starting_with_a_dash_are_reached_with_double_dash_or_dot_slash) {
  test_support::TempDir dir;
  dir.write("--help.tqv", test_support::catalogue({{100, 20240101}}));
  dir.write("-x.tqv", test_support::catalogue({{200, 20240202}, {300, 0}}));
  struct Case {
    Arguments args;
    // The name is padded to 13 columns inside the brackets: "-x.tqv" is 6 characters and takes 7
    // spaces, "./--help.tqv" is 12 and takes one. It is searched for as a part of the output,
    // which holds more than this line.
    const char* loaded;  // in the progress line
  } cases[] = {
      {{"--", "--help"}, "[--help.tqv   ] ---     1 record.\n"},
      {{"./--help"}, "[./--help.tqv ] ---     1 record.\n"},
      {{"--", "-x"}, "[-x.tqv       ] ---     2 record.\n"},
      {{"-x"}, "[-x.tqv       ] ---     2 record.\n"},  // no option: a name as it always was
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    auto result = run_in(dir, c.args);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_NE(result.out.find(c.loaded), std::string::npos) << result.out;
  }
  // The lines follow the cells, not the order of the names: -x comes first here, yet its February
  // book (200) stands after the January one (100) from --help. Its undated book gives the
  // ",,1,300" line at the top.
  auto csv = run_in(dir, {"--csv", "--", "-x", "--help"});
  EXPECT_EQ(csv.exit_status, 0) << csv.err;
  EXPECT_EQ(csv.out, "year,month,books,yen\n,,1,300\n2024,1,1,100\n2024,2,1,200\n");
}

// No file called "missing" exists, so a run that loaded first would complain about it. Standard
// error equal to bad_options_text() and nothing more shows that the refusal comes earlier.
TEST(CommandLineRun, two_output_forms_together_are_refused_before_any_file_is_read) {
  test_support::TempDir dir;
  // The type is spelled out on each element because a range-for cannot deduce one from nested
  // braces alone.
  for (const Arguments& args :
       {Arguments{"--csv", "--json", "missing"}, Arguments{"--html", "--csv", "missing"},
        Arguments{"--json", "--html", "missing"}}) {
    SCOPED_TRACE(joined(args));
    auto result = run_in(dir, args);
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, bad_options_text());
  }
}

}  // namespace
