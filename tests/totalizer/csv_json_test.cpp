// tqvtotal --csv and --json as whole programs: the cells as the table holds
// them, the names as typed, the failures of the browser's loading, and the
// JSON read back by Python's own parser (tests/support/tally_json_lines.py)
// and compared with the CSV of the same files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/catalogue_file.h"
#include "support/fixture_file.h"
#include "support/process.h"
#include "support/pty_session.h"
#include "support/python.h"
#include "support/sjis_text.h"
#include "support/temp_dir.h"
#include "support/test_locales.h"
#include "version.h"

namespace {

using test_support::Book;
using test_support::catalogue;
using Arguments = std::vector<std::string>;

const std::string FIXTURES = std::string(FIXTURE_DIR) + "/tally_data/";
const std::string SAMPLE = std::string(FIXTURE_DIR) + "/../../examples/sample.tqv";
const std::string JSON_LINES = std::string(FIXTURE_DIR) + "/../support/tally_json_lines.py";
const std::string CSV_HEADER = "year,month,books,yen\n";
const std::string FFFD = "\xEF\xBF\xBD";

using test_support::read_file;

test_support::ProcessResult run_in(
    const test_support::TempDir& dir, Arguments args, std::string locale = "C.UTF-8",
    test_support::StdoutMode mode = test_support::StdoutMode::CAPTURE) {
  test_support::ProcessOptions options;
  options.args = std::move(args);
  options.working_dir = dir.path();
  options.env = {"LC_ALL=" + locale};
  options.stdout_mode = mode;
  return test_support::run_process(TQVTOTAL_PATH, options);
}

Arguments with_option(const char* option, Arguments names) {
  names.insert(names.begin(), option);
  return names;
}

// The JSON as the lines tally_json_lines.py prints; fails the test when
// Python refuses it.
std::string json_lines(const std::string& json) {
  auto result = test_support::run_python(JSON_LINES, {}, json);
  EXPECT_EQ(result.exit_status, 0) << result.err << json;
  return result.out;
}

// The cells of a CSV as the lines tally_json_lines.py prints for them: the
// months in order, then the undated books.
std::string cell_lines_of_csv(const std::string& csv) {
  EXPECT_TRUE(csv.starts_with(CSV_HEADER)) << csv;
  std::stringstream lines(csv.substr(CSV_HEADER.size()));
  std::string line, months, undated;
  while (std::getline(lines, line)) {
    std::string spaced = line;
    for (char& c : spaced) c = c == ',' ? ' ' : c;
    if (line.starts_with(",,")) {
      undated += "undated" + spaced.substr(1) + "\n";
    } else {
      months += "month " + spaced + "\n";
    }
  }
  return months + undated;
}

std::string only_lines(const std::string& lines, std::vector<std::string> kinds) {
  std::stringstream in(lines);
  std::string line, kept;
  while (std::getline(in, line)) {
    for (const std::string& kind : kinds) {
      if (line.starts_with(kind + " ")) kept += line + "\n";
    }
  }
  return kept;
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

class TallyData : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test_support::python3().empty())
      GTEST_SKIP() << "needs python3 (tools/test.sh installs it)";
  }
};

TEST_F(TallyData, the_sample_as_csv_and_as_json) {
  test_support::TempDir dir;
  dir.write("sample.tqv", read_file(SAMPLE));
  auto csv = run_in(dir, {"--csv", "sample"});
  auto json = run_in(dir, {"--json", "sample"});
  EXPECT_EQ(csv.exit_status, 0);
  EXPECT_EQ(json.exit_status, 0);
  EXPECT_EQ(csv.err + json.err, "");
  EXPECT_EQ(csv.out, read_file(FIXTURES + "sample.csv"));
  EXPECT_EQ(json.out, test_support::read_fixture(FIXTURES + "sample.json"));
  std::string lines = json_lines(json.out);
  EXPECT_EQ(only_lines(lines, {"month", "undated"}), cell_lines_of_csv(csv.out));
  EXPECT_EQ(only_lines(lines, {"revision", "file", "total"}),
            "revision " + std::string(TOVIX_VERSION) + "\nfile 320 " + hex("sample") +
                "\ntotal 320 526640\n");
  EXPECT_TRUE(test_support::entries(dir.path()) == std::vector<std::string>{"sample.tqv"})
      << "no file written";
}

TEST_F(TallyData, every_cell_is_written_as_the_table_holds_it) {
  std::vector<Book> prices = {{-1, 20240110}, {0, 20240111}, {40000, 20240112}, {65535, 20240113}};
  for (int i = 0; i < 20; ++i) prices.push_back({65000, 20240205});
  struct Case {
    const char* label;
    std::vector<Book> books;
    std::string cells;  // the CSV after its header
  } cases[] = {
      {"months 00 and above 12, year 0, a negative date",
       {{100, 20240001}, {200, 20241301}, {300, 20249931}, {50, 1215}, {70, 20240315}, {10, -1}},
       ",,0,0\n"
       "0,12,1,50\n"
       "2024,0,1,100\n"
       "2024,3,1,70\n"
       "2024,13,1,200\n"
       "2024,99,1,300\n"
       "429496,72,1,10\n"},
      {"no dated books: the undated ones as they are, dates up to 99 among them",
       {{500, 0}, {-1, 0}, {250, 99}},
       ",,3,750\n"},
      {"no books at all", {}, ",,0,0\n"},
      {"no price, a price of 0, above 32767, seven-digit sums", prices,
       ",,0,0\n"
       "2024,1,4,40000\n"
       "2024,2,20,1300000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test_support::TempDir dir;
    dir.write("books.tqv", catalogue(c.books));
    auto csv = run_in(dir, {"--csv", "books"});
    EXPECT_EQ(csv.exit_status, 0) << csv.err;
    EXPECT_EQ(csv.out, CSV_HEADER + c.cells);
    auto json = run_in(dir, {"--json", "books"});
    EXPECT_EQ(json.exit_status, 0) << json.err;
    std::string lines = json_lines(json.out);
    EXPECT_EQ(only_lines(lines, {"month", "undated"}), cell_lines_of_csv(csv.out));
    uint32_t yen = 0;
    for (const Book& book : c.books)
      yen += book.price > 0 && book.price != 65535 ? static_cast<uint32_t>(book.price) : 0;
    EXPECT_EQ(only_lines(lines, {"file", "total"}),
              "file " + std::to_string(c.books.size()) + " " + hex("books") + "\ntotal " +
                  std::to_string(c.books.size()) + " " + std::to_string(yen) + "\n");
  }
}

TEST_F(TallyData, a_grand_total_of_yen_past_2_to_the_32_wraps_as_the_table_shows_it) {
  // One month holds at most 32767 books, so no cell wraps; three loads of
  // 21847 books at 65534 yen take the grand total past 2^32.
  std::vector<Book> books;
  for (int i = 0; i < 21847; ++i) books.push_back({65534, 20240101 + 100 * (i % 3)});
  test_support::TempDir dir;
  dir.write("big.tqv", catalogue(books));
  auto csv = run_in(dir, {"--csv", "big", "big", "big"});
  EXPECT_EQ(csv.exit_status, 0) << csv.err;
  EXPECT_EQ(csv.out, CSV_HEADER +
                         ",,0,0\n"
                         "2024,1,21849,1431852366\n"
                         "2024,2,21846,1431655764\n"
                         "2024,3,21846,1431655764\n");
  auto json = run_in(dir, {"--json", "big", "big", "big"});
  std::string lines = json_lines(json.out);
  EXPECT_EQ(only_lines(lines, {"month", "undated"}), cell_lines_of_csv(csv.out));
  // 65541 * 65534 = 4295163894, less 2^32.
  EXPECT_EQ(only_lines(lines, {"total"}), "total 65541 196598\n");
}

TEST_F(TallyData, the_files_and_the_total_count_what_the_headers_say) {
  // As in the table's first box: a header that promises more books than the
  // file holds, and one of 32768 or more (whose books are not read), count
  // as they say; the cells hold the books read.
  test_support::TempDir dir;
  test_support::write_catalogue(dir, "short.tqv", 5, test_support::record("100", "20240101"));
  test_support::write_catalogue(dir, "big.tqv", 40000, test_support::record("200", "20240101"));
  auto csv = run_in(dir, {"--csv", "short", "big"});
  EXPECT_EQ(csv.out, CSV_HEADER + ",,0,0\n2024,1,1,100\n");
  auto json = run_in(dir, {"--json", "short", "big"});
  EXPECT_EQ(only_lines(json_lines(json.out), {"file", "total"}),
            "file 5 " + hex("short") + "\nfile 40000 " + hex("big") + "\ntotal 40005 100\n");
}

TEST_F(TallyData, names_are_written_as_typed_in_valid_utf8_and_escaped) {
  test_support::TempDir dir;
  struct Case {
    std::string typed;    // and the file's name, with .tqv where it has no extension
    std::string utf8;     // as the parser reads it back
    std::string literal;  // as it stands in the JSON text
  } cases[] = {
      {"plain", "plain", "\"plain\""},
      {"a\"b.tqv", "a\"b.tqv", "\"a\\\"b.tqv\""},
      {"back\\slash.tqv", "back\\slash.tqv", "\"back\\\\slash.tqv\""},
      {"ctl\x01\t\n\x1f.tqv", "ctl\x01\t\n\x1f.tqv", "\"ctl\\u0001\\t\\n\\u001F.tqv\""},
      {"bad\xff\xe7\x8c.tqv", "bad" + FFFD + FFFD + FFFD + ".tqv",
       "\"bad" + FFFD + FFFD + FFFD + ".tqv\""},
      {"\xe7\x8c\xab.tqv", "\xe7\x8c\xab.tqv", "\"\xe7\x8c\xab.tqv\""},
      {"del\x7f\xc2\x9b.tqv", "del\x7f\xc2\x9b.tqv", "\"del\\u007F\\u009B.tqv\""},
  };
  Arguments names;
  std::string expected;
  for (const Case& c : cases) {
    dir.write(c.typed.find('.') == std::string::npos ? c.typed + ".tqv" : c.typed,
              catalogue({{100, 20240101}}));
    names.push_back(c.typed);
    expected += "file 1 " + hex(c.utf8) + "\n";
  }
  auto json = run_in(dir, with_option("--json", names));
  ASSERT_EQ(json.exit_status, 0) << json.err;
  EXPECT_EQ(only_lines(json_lines(json.out), {"file"}), expected);
  for (const Case& c : cases)
    EXPECT_NE(json.out.find("{\"name\": " + c.literal + ", \"records\": 1}"), std::string::npos)
        << c.literal;

  // A wildcard gives the names it matched; in a Shift-JIS locale a name is
  // read as Shift-JIS, as its progress line shows it.
  dir.write("\x94\x4c\xff.tqv", catalogue({{100, 20240101}}));
  SKIP_WITHOUT_JAPANESE_LOCALES();  // (what comes before holds in any case)
  test_support::TestLocale shift_jis =
      test_support::test_locale(test_support::LocaleKind::SHIFT_JIS);
  test_support::ProcessOptions options;
  options.args = {"--json", "pl*", "\x94\x4c\xff"};
  options.working_dir = dir.path();
  options.env = test_support::locale_env(shift_jis);
  auto matched = test_support::run_process(TQVTOTAL_PATH, options);
  ASSERT_EQ(matched.exit_status, 0) << matched.err;
  EXPECT_EQ(only_lines(json_lines(matched.out), {"file"}),
            "file 1 " + hex("plain.tqv") + "\nfile 1 " + hex("\xe7\x8c\xab" + FFFD) + "\n");
}

// The browser's messages on a redirected standard error stay Shift-JIS; in
// the data modes they come in the locale's encoding, as the data does
// (C.UTF-8 here, and the Shift-JIS bytes themselves in a Shift-JIS locale).
TEST_F(TallyData, fails_as_the_browser_does_with_nothing_on_standard_output) {
  test_support::TempDir dir;
  dir.write("good.tqv", catalogue({{100, 20240101}}));
  dir.write("wrong.tqv", "Tessaquilvaran1.2\x01");
  dir.write("short.tqv", "Tessa");
  std::filesystem::create_directory(dir.file("folder.tqv"));
  const Arguments cases[] = {
      {}, {"missing"}, {"good", "wrong"}, {"short"}, {"good", "folder", "good"}};
  for (const Arguments& names : cases) {
    SCOPED_TRACE(names.empty() ? "no name" : names.back());
    auto browser = run_in(dir, names);
    EXPECT_EQ(browser.exit_status, 255);
    for (const char* option : {"--csv", "--json", "--html"}) {
      SCOPED_TRACE(option);
      auto data = run_in(dir, with_option(option, names));
      EXPECT_EQ(data.exit_status, 255);
      EXPECT_EQ(data.out, "");
      EXPECT_EQ(data.err, test_support::utf8_of_sjis(browser.err));
    }
  }
  test_support::TestLocale shift_jis =
      test_support::test_locale(test_support::LocaleKind::SHIFT_JIS);
  if (!shift_jis.name.empty()) {
    test_support::ProcessOptions options;
    options.args = {"--csv", "good", "missing"};
    options.working_dir = dir.path();
    options.env = test_support::locale_env(shift_jis);
    auto in_shift_jis = test_support::run_process(TQVTOTAL_PATH, options);
    EXPECT_EQ(in_shift_jis.err, run_in(dir, {"good", "missing"}).err);
  }
  // Data that cannot be written is told, and the run fails.
  for (const char* option : {"--csv", "--html"}) {
    auto full = run_in(dir, {option, "good"}, "C.UTF-8", test_support::StdoutMode::FULL);
    EXPECT_EQ(full.exit_status, 255) << option;
    EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
  }
}

TEST_F(TallyData, on_a_terminal_the_data_goes_out_as_it_is_with_no_screen_and_no_key_read) {
  test_support::TempDir dir;
  dir.write("\xe7\x8c\xab.tqv", catalogue({{100, 20240101}, {200, 0}}));
  std::vector<std::string> env = {"LC_ALL=C.UTF-8", "TERM=xterm"};
  auto piped = run_in(dir, {"--json", "\xe7\x8c\xab"});
  ASSERT_EQ(piped.exit_status, 0) << piped.err;
  for (const char* option : {"--json", "--csv", "--html"}) {
    SCOPED_TRACE(option);
    test_support::PtyOptions options;
    options.program = TQVTOTAL_PATH;
    options.args = {option, "\xe7\x8c\xab"};
    options.env = env;
    options.working_dir = dir.path();
    std::string expected =
        option == std::string("--json") ? piped.out : run_in(dir, {option, "\xe7\x8c\xab"}).out;
    std::string last_line = expected.substr(expected.rfind('\n', expected.size() - 2) + 1);
    last_line.insert(last_line.size() - 1, "\r");  // the terminal's own CR before each LF
    test_support::PtySession session(options);
    ASSERT_TRUE(session.started());
    EXPECT_TRUE(session.read_until(last_line, 20000)) << session.output();
    auto status = session.wait_exit(20000);  // no key is ever typed
    ASSERT_TRUE(status.has_value()) << "still waiting: " << session.unread();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    std::string shown = session.output();
    for (std::size_t at = shown.find("\r\n"); at != std::string::npos;
         at = shown.find("\r\n", at + 1)) {
      shown.erase(at, 1);
    }
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << "no screen, no query: " << shown;
    EXPECT_EQ(shown, expected);
  }
}

}  // namespace
