// tqvtotal --html as a whole program: the page of the sample and of
// catalogues at the edges of the table, read back by Python's HTML parser
// (tests/support/tally_page_lines.py, which also checks that the page is
// self-contained and that its bars and texts agree with its numbers), and
// compared with the year table of the same files, worked out here by the
// table's own code, and with their --json, itself checked against the
// schema (docs/tally.schema.json) by a real validator.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/catalogue_file.h"
#include "support/process.h"
#include "support/python.h"
#include "support/temp_dir.h"
#include "totalizer/browser/year_view.h"
#include "totalizer/loading/load_catalogues.h"
#include "totalizer/tally/tally.h"
#include "version.h"

namespace {

using test_support::Book;
using test_support::catalogue;
using Arguments = std::vector<std::string>;

const std::string SUPPORT = std::string(FIXTURE_DIR) + "/../support/";
const std::string SAMPLE = std::string(FIXTURE_DIR) + "/../../examples/sample.tqv";
const std::string SCHEMA = std::string(FIXTURE_DIR) + "/../../docs/tally.schema.json";

test_support::ProcessResult run_in(const test_support::TempDir& dir, Arguments args) {
  test_support::ProcessOptions options;
  options.args = std::move(args);
  options.working_dir = dir.path();
  options.env = {"LC_ALL=C.UTF-8"};
  return test_support::run_process(TQVTOTAL_PATH, options);
}

Arguments with_option(const char* option, Arguments names) {
  names.insert(names.begin(), option);
  return names;
}

// The lines a Python script prints for input; fails the test when it refuses it.
std::string python_lines(const std::string& script, const std::string& input) {
  auto result = test_support::run_python(SUPPORT + script, {}, input);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  return result.out;
}

std::vector<std::string> lines_of(const std::string& text, const std::string& kind = "") {
  std::stringstream in(text);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (kind.empty() || line.starts_with(kind + " ")) lines.push_back(line);
  }
  return lines;
}

// The numbers of a line of the table, a '-' right before digits taken as
// their sign (no digit is a byte of a Shift-JIS double-byte character).
std::vector<int64_t> numbers_of(const std::string& line) {
  std::vector<int64_t> numbers;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') continue;
    std::size_t end = i;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    int64_t value = std::stoll(line.substr(i, end - i));
    numbers.push_back(i > 0 && line[i - 1] == '-' ? -value : value);
    i = end;
  }
  return numbers;
}

std::string joined(const std::vector<int64_t>& numbers) {
  std::string text;
  for (int64_t n : numbers) text += " " + std::to_string(n);
  return text;
}

// What the page must show, in the page's order, worked out from the year
// table of the files: its lines on the screen as the browser draws them for
// each view, newest year first, then the undated view. The files come from
// the JSON (the page's "file" lines are compared with the JSON's).
std::string expected_from_table(const std::vector<std::string>& paths,
                                const std::string& json_lines) {
  const IndexedTally tally = index_years(load_catalogues(paths, false).tally);
  // A month row ends in its two bars of 16 cells, each followed by a rule.
  const auto stars = [](const std::string& bar) { return std::count(bar.begin(), bar.end(), '*'); };
  std::string overview, sections;
  for (int16_t position = tally.years.year_count; position >= 1; --position) {
    std::vector<std::string> lines = year_table_lines(year_table_view(tally, 0, position), "");
    const int64_t year = numbers_of(lines[5]).at(0);
    const std::vector<int64_t> total = numbers_of(lines[20]);
    overview += "year " + std::to_string(year) + joined(total) + "\n";
    sections += "section " + std::to_string(year) + "\n";
    for (int k = 0; k < 12; ++k) {
      const std::string& row = lines[7 + k];
      const std::string bars = row.substr(row.size() - 36);
      std::vector<int64_t> numbers = numbers_of(row.substr(0, row.size() - 36));
      sections += "month " + std::to_string(year) + joined(numbers) + " " +
                  std::to_string(stars(bars.substr(0, 16))) + " " +
                  std::to_string(stars(bars.substr(18, 16))) + "\n";
    }
    sections += "yeartotal " + std::to_string(year) + joined(total) + "\n";
  }
  std::vector<std::string> undated = year_table_lines(year_table_view(tally, 1, 0), "");
  // The first box: books, yen, and the first and last year where there are years.
  std::vector<int64_t> grand = numbers_of(undated[2]);
  std::string head = "total" + joined({grand[0], grand[1]}) + "\n";
  if (grand.size() == 4) head += "years" + joined({grand[2], grand[3]}) + "\n";
  for (const std::string& file : lines_of(json_lines, "file")) head += file + "\n";
  return head + overview + sections + "section undated\nundated" + joined(numbers_of(undated[20])) +
         "\n";
}

// The year as the table shows it: the low 16 bits of the full year, signed.
int64_t shown_year(uint64_t year) { return static_cast<int16_t>(static_cast<uint16_t>(year)); }

// Each month row of the page against the JSON: the cell of its year and
// month, or none (0 books, 0 yen); where full years show the same year, the
// cell of one of them. Then the undated books and the grand totals.
void compare_with_json(const std::string& page_lines, const std::string& json_lines) {
  std::map<std::pair<int64_t, int64_t>, std::string> cells;  // by full year and month
  std::map<int64_t, std::set<int64_t>> full_years;           // by the year shown
  for (const std::string& line : lines_of(json_lines, "month")) {
    std::vector<int64_t> n = numbers_of(line);
    cells[{n[0], n[1]}] = joined({n[2], n[3]});
    full_years[shown_year(static_cast<uint64_t>(n[0]))].insert(n[0]);
  }
  for (const std::string& line : lines_of(page_lines, "month")) {
    std::vector<int64_t> n = numbers_of(line);
    std::set<std::string> could_be;
    for (int64_t year : full_years[n[0]]) {
      auto cell = cells.find({year, n[1]});
      could_be.insert(cell == cells.end() ? " 0 0" : cell->second);
    }
    if (could_be.empty()) could_be.insert(" 0 0");
    EXPECT_TRUE(could_be.contains(joined({n[2], n[3]}))) << line;
  }
  for (const char* kind : {"undated", "total"})
    EXPECT_EQ(lines_of(page_lines, kind), lines_of(json_lines, kind));
}

struct Case {
  const char* label;
  std::vector<std::pair<std::string, std::vector<Book>>> files;  // written in the folder
  Arguments names;                                               // as typed
};

std::vector<Book> wrapping_books() {
  // Three loads of 21847 books at 65534 yen over three months take the
  // year's yen past 2^32: the year's total wraps below each month's.
  std::vector<Book> books;
  for (int i = 0; i < 21847; ++i) books.push_back({65534, 20240101 + 100 * (i % 3)});
  return books;
}

class TallyPage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test_support::python3().empty())
      GTEST_SKIP() << "needs python3 (tools/test.sh installs it)";
  }
};

TEST_F(TallyPage, shows_the_table_and_the_json_of_the_same_files) {
  const Case cases[] = {
      {"the sample", {}, {"sample"}},
      {"no dated book", {{"undated.tqv", {{500, 0}, {-1, 0}, {1200, 99}}}}, {"undated"}},
      {"months 00 and 13, year 0, a year of month 13 alone",
       {{"months.tqv",
         {{100, 20240001},
          {200, 20241301},
          {70, 20240315},
          {50, 1215},
          {30, 20230412},
          {40, 20221305}}}},
       {"months"}},
      {"wrapped yen", {{"big.tqv", wrapping_books()}}, {"big", "big", "big"}},
      {"a year above 32767",
       {{"far.tqv", {{100, 400000115}, {300, 20240101}, {700, 327671231}}}},
       {"far"}},
      {"67560 and 2024, two years that show 2024",
       {{"same.tqv", {{100, 675600501}, {300, 20240301}, {50, 20230101}}}},
       {"same"}},
      {"names with markup and invalid bytes",
       {{"a<b>&\"c'.tqv", {{100, 20240101}}}, {"\xFF\xFE<.tqv", {{200, 20240202}}}},
       {"a<b>&\"c'", "\xFF\xFE<"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test_support::TempDir dir;
    dir.write("sample.tqv", test_support::read_file(SAMPLE));
    for (const auto& [name, books] : c.files) dir.write(name, catalogue(books));
    auto page = run_in(dir, with_option("--html", c.names));
    auto json = run_in(dir, with_option("--json", c.names));
    ASSERT_EQ(page.exit_status, 0) << page.err;
    EXPECT_EQ(page.err + json.err, "");
    auto schema = test_support::run_python(SUPPORT + "check_tally_schema.py", {SCHEMA}, json.out);
    if (schema.exit_status != 77) {
      EXPECT_EQ(schema.exit_status, 0) << schema.err;  // 77: no validator, told by the next test
    }
    std::string page_lines = python_lines("tally_page_lines.py", page.out);
    std::string json_lines = python_lines("tally_json_lines.py", json.out);
    std::vector<std::string> paths;
    for (const std::string& name : c.names) paths.push_back(dir.path() + "/" + name);
    EXPECT_EQ(page_lines, expected_from_table(paths, json_lines));
    compare_with_json(page_lines, json_lines);
  }
}

// The text between <title> and </title>, as written.
std::string title_of(const std::string& page) {
  const std::size_t start = page.find("<title>");
  const std::size_t end = page.find("</title>");
  if (start == std::string::npos || end == std::string::npos) return "(no title)";
  return page.substr(start + 7, end - start - 7);
}

TEST_F(TallyPage, the_title_names_the_first_files_and_the_years) {
  const std::string program = " - TQV Data Totalizer  --- Rev " + std::string(TOVIX_VERSION);
  const struct {
    const char* label;
    Arguments names;
    const char* title;  // before the program's title
  } cases[] = {
      {"one file", {"sample"}, "sample（2019年～2024年）"},
      {"three files, all named", {"sample", "b", "c"}, "sample、b、c（1998年～2024年）"},
      {"five files: three named, two counted",
       {"c", "sample", "b", "d", "sample"},
       "c、sample、b ほか 2 ファイル（1998年～2024年）"},
      {"no dated book", {"undated"}, "undated（年不明）"},
      {"a name with markup, escaped",
       {"a<b>&\"c'"},
       "a&lt;b&gt;&amp;&quot;c&#39;（2024年～2024年）"},
  };
  test_support::TempDir dir;
  dir.write("sample.tqv", test_support::read_file(SAMPLE));
  dir.write("b.tqv", catalogue({{100, 19980101}}));
  dir.write("c.tqv", catalogue({{100, 20000101}}));
  dir.write("d.tqv", catalogue({}));
  dir.write("undated.tqv", catalogue({{500, 0}}));
  dir.write("a<b>&\"c'.tqv", catalogue({{100, 20240101}}));
  for (const auto& c : cases) {
    auto page = run_in(dir, with_option("--html", c.names));
    ASSERT_EQ(page.exit_status, 0) << page.err;
    EXPECT_EQ(title_of(page.out), c.title + program) << c.label;
  }
}

TEST_F(TallyPage, the_schema_refuses_what_the_json_never_holds) {
  const std::string good =
      R"({"format": 1, "revision": ")" + std::string(TOVIX_VERSION) +
      R"(", "files": [{"name": "a", "records": 1}], )"
      R"("months": [{"year": 2024, "month": 1, "books": 1, "yen": 100}], )"
      R"("undated": {"books": 0, "yen": 0}, "total": {"books": 1, "yen": 100}})";
  struct Edit {
    const char* from;
    const char* to;
  } edits[] = {
      {"", ""},  // the document as it is holds
      {R"("format": 1)", R"("format": 2)"},
      {R"("books": 1, "yen": 100}], )", R"("books": 0, "yen": 100}], )"},
      {R"("yen": 100}})", R"("yen": 4294967296}})"},
      {R"("yen": 100}})", R"("yen": 100.5}})"},
      {R"("records": 1)", R"("records": 65536)"},
      {R"("month": 1,)", R"("month": 1, "day": 3,)"},
      {R"(, "total": {"books": 1, "yen": 100})", ""},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.to);
    std::string json = good;
    if (*edit.from != '\0')
      json.replace(json.find(edit.from), std::string(edit.from).size(), edit.to);
    auto result = test_support::run_python(SUPPORT + "check_tally_schema.py", {SCHEMA}, json);
    if (result.exit_status == 77) GTEST_SKIP() << result.err;
    EXPECT_EQ(result.exit_status, *edit.from == '\0' ? 0 : 1) << result.err;
  }
}

}  // namespace
