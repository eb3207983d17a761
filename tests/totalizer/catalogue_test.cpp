/*
 * Checks how catalogue headers and records are read from files, and how a line feed is cut from a
 * text. The fixture holds one open file, one record and one running amount: open() writes the
 * given bytes behind a header, and each read_next() goes on from where the last one stopped.
 * Expected values are mostly written out by hand; for the 3000 random records they come from
 * dos_fgets_lines, run over the same bytes.
 */
#include "totalizer/loading/catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "open_records.h"
#include "platform/text/number_text.h"
#include "support/catalogue_file.h"
#include "support/dos_lines.h"
#include "support/temp_dir.h"

namespace {

using test_support::dos_fgets_lines;
using test_support::join;
using test_support::record;
using test_support::record_lines;

class CatalogueTest : public testing::Test {
 protected:
  // Starts from a known record, since CatalogueRecord has no initializer in the fixture.
  void SetUp() override { std::memset(&record_, 0, sizeof record_); }

  // Makes bytes the record area of the open file_.
  void open(const std::string& records) {
    // The header says 1 however many records follow; read_next() goes by the bytes alone, so tests
    // can read on to the end of the file.
    std::string path = test_support::write_catalogue(dir_, "c.tqv", 1, records);
    ASSERT_TRUE(open_records(file_, path));
  }

  // read_record on file_ into record_, its price added to amount_.
  int16_t read_next() { return read_record(file_, record_, first_line_, amount_); }

  // Declared before file_, so it is destroyed after it and the directory outlives the file object.
  test_support::TempDir dir_;
  platform::CatalogueFile file_;
  CatalogueRecord record_;
  char first_line_[LINE_BUFFER_SIZE];
  // Carries over from one read to the next and is not cleared by open(); a test that needs a fresh
  // sum sets it itself.
  uint32_t amount_ = 0;
};

// The cut is made in place with a NUL, so the result is compared as a C string: text.size() does
// not change. Blanks around the text stay.
TEST(StripNewline, cuts_at_the_first_line_feed) {
  struct Case {
    std::string text;
    std::string stripped;
  } cases[] = {
      {"abc\n", "abc"}, {"abc", "abc"}, {"a\nb\n", "a"},
      {"", ""},         {"\n", ""},     {"  in ner \n", "  in ner "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    strip_newline(text.data());
    EXPECT_STREQ(text.c_str(), c.stripped.c_str());
  }
}

TEST_F(CatalogueTest, reads_every_field_in_line_order) {
  std::vector<std::string> lines = record_lines("2800", "20240315");
  lines[1] = "  Title with  blanks ";
  lines[2] = "\x8f\x74\x82\xcc\x96\xe9";  // 春の夜
  // Too large for 16 bits, so it shows that number_12 is held in a wider type than the price.
  lines[11] = "-70000";
  open(join(lines));
  ASSERT_EQ(read_next(), 0);
  const CatalogueRecord& r = record_;
  EXPECT_EQ(r.number_1, 1);
  EXPECT_STREQ(r.text_2, "  Title with  blanks ");
  EXPECT_STREQ(r.text_3, "\x8f\x74\x82\xcc\x96\xe9");
  EXPECT_STREQ(r.text_4, "t4");
  EXPECT_STREQ(r.text_5, "t5");
  EXPECT_EQ(r.number_7, 7);
  EXPECT_EQ(r.price, 2800);
  EXPECT_EQ(r.number_9, 9);
  EXPECT_STREQ(r.text_10, "t10");
  EXPECT_STREQ(r.text_11, "t11");
  EXPECT_EQ(r.number_12, -70000);
  EXPECT_EQ(r.date, 20240315);
  EXPECT_EQ(r.number_14, 14);
  EXPECT_STREQ(r.text_15, "t15");
  EXPECT_STREQ(r.text_19, "t19");
  EXPECT_EQ(amount_, 2800u);
  EXPECT_EQ(read_next(), -1);
}

// The line is cut to its low 16 bits first: 70000 - 65536 leaves 4464, and 65535 becomes -1, the
// same as no price, so it adds nothing. Any other negative price counts as its unsigned value, -2
// adding 65534.
TEST_F(CatalogueTest, adds_prices_as_unsigned_16_bit_except_no_price) {
  struct Case {
    const char* line;
    int16_t price;
    uint32_t added;
  } cases[] = {
      {"-1", -1, 0},        {"65535", -1, 0},        {"0", 0, 0},
      {"1", 1, 1},          {"32767", 32767, 32767}, {"32768", -32768, 32768},
      {"65534", -2, 65534}, {"65536", 0, 0},         {"70000", 4464, 4464},
      {"", 0, 0},           {"-2", -2, 65534},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Starting above 0 tells a price that is added from one that replaces the amount.
    amount_ = 100;
    open(record(c.line, "20240101"));
    ASSERT_EQ(read_next(), 0);
    EXPECT_EQ(record_.price, c.price);
    EXPECT_EQ(amount_, 100 + c.added);
  }
}

// 0xFFFFFF00 + 0x200 is 0x100000100, of which 32 bits keep 0x100.
TEST_F(CatalogueTest, the_amount_wraps_modulo_2_32) {
  amount_ = 0xFFFFFF00u;
  open(record("512", "0"));
  ASSERT_EQ(read_next(), 0);
  EXPECT_EQ(amount_, 0x100u);
}

TEST_F(CatalogueTest, line_ends_do_not_change_the_record) {
  const std::string crlf = record("1200", "20230704");
  struct Case {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"LF alone", join(record_lines("1200", "20230704"), "\n")},
      {"CR CR LF", join(record_lines("1200", "20230704"), "\r\r\n")},
      {"CRs inside the number lines", join(record_lines("1\r2\r00", "2023\r0704"), "\n")},
  };
  open(crlf);
  ASSERT_EQ(read_next(), 0);
  // A copy, because the reads below write over record_.
  CatalogueRecord expected = record_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    open(c.bytes);
    ASSERT_EQ(read_next(), 0);
    EXPECT_EQ(record_.price, expected.price);
    EXPECT_EQ(record_.date, expected.date);
    EXPECT_STREQ(record_.text_19, expected.text_19);
  }
}

// The byte 0x1a stands between two whole records; the second must never be reached, though its
// bytes are in the file.
TEST_F(CatalogueTest, ctrl_z_ends_the_file_where_it_stands) {
  open(record("100", "20200101") + "\x1a" + record("200", "20200202"));
  ASSERT_EQ(read_next(), 0);
  EXPECT_EQ(read_next(), -1);
  EXPECT_EQ(record_.price, 100);  // -1 changes nothing
  EXPECT_EQ(amount_, 100u);
}

TEST_F(CatalogueTest, a_record_cut_short_reads_its_missing_lines_as_empty) {
  // The last record of each case ends after the given number of lines.
  for (int kept : {1, 7, 8, 12, 13, 18}) {
    SCOPED_TRACE(kept);
    std::vector<std::string> lines = record_lines("300", "20210909");
    lines.resize(static_cast<std::size_t>(kept));
    // The full record in front leaves 5000 and 19991231 in record_, so a field that the short
    // record fails to overwrite would show. With 12 lines kept, the price is 300 and the date 0.
    open(record("5000", "19991231") + join(lines));
    ASSERT_EQ(read_next(), 0);
    // Drops the first record's 5000, leaving only what the short record adds.
    amount_ = 0;
    ASSERT_EQ(read_next(), 0);  // only line 1 is tested for the end
    EXPECT_EQ(record_.price, kept >= 8 ? 300 : 0) << "no price left over from the record before";
    EXPECT_EQ(record_.date, kept >= 13 ? 20210909 : 0);
    EXPECT_STREQ(record_.text_19, kept >= 19 ? "t19" : "");
    EXPECT_EQ(amount_, kept >= 8 ? 300u : 0u);
    EXPECT_EQ(read_next(), -1);
  }
}

TEST_F(CatalogueTest, a_line_of_79_or_more_characters_counts_as_several_lines) {
  // Line 2 in pieces shifts every later line of the record by the number of
  // extra pieces: the price is then read from an earlier line.
  struct Case {
    std::size_t title_length;
    int16_t price;  // the line that lands on line 8
  } cases[] = {
      {63, 1500}, {78, 1500}, {79, 7}, {80, 7}, {157, 7}, {158, 0} /* line 6, "t6" */,
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title_length);
    std::vector<std::string> lines = record_lines("1500", "20200101");
    lines[1] = std::string(c.title_length, 'x');
    open(join(lines));
    ASSERT_EQ(read_next(), 0);
    EXPECT_EQ(record_.price, c.price);
    EXPECT_EQ(std::strlen(record_.text_2), std::min<std::size_t>(c.title_length, 79));
  }
}

TEST_F(CatalogueTest, many_blocks_of_odd_records_read_as_fgets_would_read_them) {
  // Records over several read blocks with long lines, stray CRs, LF-only
  // ends and NUL bytes; each record must come out as the 19 lines that
  // fgets would give, whichever way the reader took them.
  std::mt19937 random(99);
  // The fixed seed above makes a failing run repeatable; the SCOPED_TRACE below then names the
  // record.
  std::string bytes;
  for (int r = 0; r < 3000; ++r) {
    std::vector<std::string> lines =
        record_lines(std::to_string(r * 7 % 70000), std::to_string(19900101 + r));
    for (std::string& line : lines) {
      // Three of the 61 values change the line, so about one line in twenty is odd and most
      // records still take the ordinary path.
      switch (std::uniform_int_distribution<int>(0, 60)(random)) {
        case 0:
          line += std::string(std::uniform_int_distribution<int>(60, 170)(random), 'w');
          break;
        case 1:
          line.insert(0, "\r");
          break;
        case 2:
          // The length 2 is needed for the NUL to be appended along with the z.
          line += std::string("\0z", 2);
          break;
        default:
          break;
      }
    }
    bytes += join(lines, r % 5 == 0 ? "\n" : "\r\n");
  }
  open(bytes);
  std::vector<std::string> lines = dos_fgets_lines(bytes);
  uint32_t expected_total = 0;
  std::size_t at = 0;
  int records = 0;
  while (read_next() == 0) {
    SCOPED_TRACE(records);
    // Split lines move the record boundaries, so the last record may run past the end; its missing
    // lines count as empty.
    auto line = [&](std::size_t n) {
      return at + n < lines.size() ? lines[at + n] : std::string();
    };
    auto number = [&](std::size_t n) { return platform::number_text::value_of(line(n).c_str()); };
    auto text = [&](std::size_t n) {
      // Going through c_str() drops whatever follows a NUL, as the field does; a piece without a
      // line feed is kept whole, since find then gives npos.
      std::string t = line(n).c_str();
      return t.substr(0, t.find('\n'));
    };
    ASSERT_EQ(record_.number_1, static_cast<int16_t>(number(0)));
    ASSERT_EQ(record_.price, static_cast<int16_t>(number(7)));
    ASSERT_EQ(record_.date, static_cast<int32_t>(number(12)));
    ASSERT_EQ(std::string(record_.text_2), text(1));
    ASSERT_EQ(std::string(record_.text_11), text(10));
    ASSERT_EQ(std::string(record_.text_19), text(18));
    // Leaves out -1 and adds the rest as unsigned 16-bit values, the same rule that read_record
    // follows for amount_.
    if (record_.price != -1) expected_total += static_cast<uint16_t>(record_.price);
    at += RECORD_LINES;
    ++records;
  }
  // Rounds up, as a partial record at the end is still read as one: with 19 lines to a record, 38
  // lines give 2 records and 39 give 3.
  EXPECT_EQ(static_cast<std::size_t>(records), (lines.size() + RECORD_LINES - 1) / RECORD_LINES);
  EXPECT_EQ(amount_, expected_total);
}

// 70 characters are still under the 79 of one piece, so the next line keeps its place and text_11
// shows that nothing ran over into it.
TEST_F(CatalogueTest, a_text_line_longer_than_63_characters_is_kept_whole) {
  std::vector<std::string> lines = record_lines("1", "2");
  lines[9] = std::string(70, 'k');
  open(join(lines));
  ASSERT_EQ(read_next(), 0);
  EXPECT_EQ(std::string(record_.text_10), std::string(70, 'k'));
  EXPECT_STREQ(record_.text_11, "t11");
}

TEST_F(CatalogueTest, nul_bytes_end_a_field_but_not_its_line) {
  // The literal is in two parts because "\034" would be read as a single octal escape; the 5 bytes
  // are 1, 2, NUL, 3, 4.
  std::vector<std::string> lines = record_lines(std::string("12\0"
                                                            "34",
                                                            5),
                                                "20220202");
  lines[1] = std::string("ab\0cd", 5);
  open(join(lines));
  ASSERT_EQ(read_next(), 0);
  EXPECT_STREQ(record_.text_2, "ab");
  EXPECT_STREQ(record_.text_3, "t3");
  EXPECT_EQ(record_.price, 12);
  EXPECT_EQ(record_.date, 20220202);
}

// A header is 17 bytes of magic and a 2-byte count, low byte first, so 0x1234 is stored as 34 12.
// Each shorter length is refused, even 18 bytes with the magic whole.
TEST(ReadCatalogueHeader, accepts_only_the_whole_header_with_the_magic) {
  test_support::TempDir dir;
  const std::string good = test_support::catalogue_header(0x1234);
  struct Case {
    const char* label;
    std::string bytes;
    int16_t result;
  } cases[] = {
      {"empty file", "", -1},
      {"one byte", "T", -1},
      {"16 bytes", good.substr(0, 16), -1},
      {"magic only", good.substr(0, 17), -1},
      {"one count byte", good.substr(0, 18), -1},
      {"whole header", good, 0},
      {"lower case", "tessaquilvaran1.3\x34\x12", -1},
      {"byte order mark first", "\xef\xbb\xbf" + good, -1},
      {"older revision", "Tessaquilvaran1.2\x34\x12", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform::CatalogueFile file;
    ASSERT_TRUE(file.open(dir.write("h.tqv", c.bytes)).ok());
    // A value no case stores, to show that a refused header leaves the count alone.
    uint16_t count = 7;
    EXPECT_EQ(read_catalogue_header(file, count), c.result);
    EXPECT_EQ(count, c.result == 0 ? 0x1234 : 7);
  }
  // One byte off at each place of the magic.
  for (int at = 0; at < MAGIC_SIZE; ++at) {
    SCOPED_TRACE(at);
    std::string bytes = good;
    // Flips one bit, which turns T into t, so the comparison must cover every byte and heed case.
    bytes[static_cast<std::size_t>(at)] ^= 0x20;
    platform::CatalogueFile file;
    ASSERT_TRUE(file.open(dir.write("h.tqv", bytes)).ok());
    uint16_t count = 0;
    EXPECT_EQ(read_catalogue_header(file, count), -1);
  }
}

}  // namespace
