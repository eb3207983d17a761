// A property of tqvtotal --csv over random catalogues from make_catalogue:
// the lines of the CSV add up to the grand totals of the year table for the
// same files (the box the p key writes), and the lines of the latest year to
// that year's total row.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

struct CsvSums {
  uint64_t books = 0;
  uint32_t yen = 0;           // as the table adds: modulo 2^32
  int64_t latest_year = -1;   // -1 without a dated line
  uint64_t latest_books = 0;  // months 1 to 12 of the latest year
  uint32_t latest_yen = 0;
};

std::vector<uint64_t> numbers_of(const std::string& line) {
  std::vector<uint64_t> numbers;
  std::string digits;
  for (char c : line + " ") {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (!digits.empty()) {
      numbers.push_back(std::stoull(digits));
      digits.clear();
    }
  }
  return numbers;
}

CsvSums sums_of(const std::string& csv) {
  struct Line {
    int64_t year;  // -1: the undated line
    uint64_t month, books, yen;
  };
  std::vector<Line> lines;
  std::stringstream in(csv);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "year,month,books,yen");
  while (std::getline(in, text)) {
    std::vector<uint64_t> n = numbers_of(text);
    if (text.starts_with(",,") && n.size() == 2) {
      lines.push_back({-1, 0, n[0], n[1]});
    } else if (n.size() == 4) {
      lines.push_back({static_cast<int64_t>(n[0]), n[1], n[2], n[3]});
    } else {
      ADD_FAILURE() << "not a cell: " << text;
    }
  }
  CsvSums sums;
  for (const Line& line : lines) {
    sums.books += line.books;
    sums.yen += static_cast<uint32_t>(line.yen);
    if (line.year > sums.latest_year) sums.latest_year = line.year;
  }
  for (const Line& line : lines) {
    bool shown = sums.latest_year < 0
                     ? line.year < 0
                     : line.year == sums.latest_year && line.month >= 1 && line.month <= 12;
    if (!shown) continue;
    sums.latest_books += line.books;
    sums.latest_yen += static_cast<uint32_t>(line.yen);
  }
  return sums;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

TEST(TallyDataSums, the_csv_adds_up_to_the_grand_totals_and_the_year_total_of_the_table) {
  for (unsigned trial = 1; trial <= 16; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    std::mt19937 random(trial);
    test_support::TempDir dir;
    std::vector<std::string> names;
    int files = 1 + static_cast<int>(random() % 3);
    for (int f = 0; f < files; ++f) {
      auto first = 1985 + random() % 30;
      std::string name = "books" + std::to_string(f) + ".tqv";
      test_support::ProcessOptions make;
      make.args = {
          "--random",    std::to_string(random() % 3000),
          "--seed",      std::to_string(random() % 100000),
          "--years",     std::to_string(first) + "-" + std::to_string(first + random() % 8),
          "--undated",   std::to_string(random() % 40),
          "--no-price",  std::to_string(random() % 40),
          dir.file(name)};
      auto made = test_support::run_process(MAKE_CATALOGUE_PATH, make);
      ASSERT_EQ(made.exit_status, 0) << made.err;
      names.push_back(name);
    }
    test_support::ProcessOptions options;
    options.working_dir = dir.path();
    options.args = names;
    options.args.insert(options.args.begin(), "--csv");
    auto csv = test_support::run_process(TQVTOTAL_PATH, options);
    ASSERT_EQ(csv.exit_status, 0) << csv.err;
    CsvSums sums = sums_of(csv.out);

    // The browser opens on the latest year (the undated view without one);
    // p writes its table.
    options.args = names;
    options.stdin_bytes = "p";
    auto browser = test_support::run_process(TQVTOTAL_PATH, options);
    ASSERT_EQ(browser.exit_status, 0) << browser.err;
    std::string table_name =
        sums.latest_year < 0 ? "unknown.tbl" : std::to_string(sums.latest_year) + ".tbl";
    std::vector<std::string> table = lines_of(dir.read(table_name));
    ASSERT_EQ(table.size(), 22u) << table_name;
    std::vector<uint64_t> grand = numbers_of(table[2]);  // books, yen, first year, last year
    std::vector<uint64_t> year = numbers_of(table[20]);  // books, yen
    ASSERT_GE(grand.size(), 2u);
    ASSERT_EQ(year.size(), 2u);
    EXPECT_EQ(sums.books, grand[0]);
    EXPECT_EQ(sums.yen, grand[1]);
    EXPECT_EQ(sums.latest_books, year[0]);
    EXPECT_EQ(sums.latest_yen, year[1]);
  }
}

}  // namespace
