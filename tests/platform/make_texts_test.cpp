// tools/make_texts, the build's maker of the programs' Shift-JIS texts: what
// it writes for good texts files and how it refuses the faulty ones.
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

struct Made {
  int status;
  std::string header;  // empty when none was written
  std::string err;
};

Made make_texts(const std::string& texts) {
  test_support::TempDir dir;
  dir.write("texts.txt", texts);
  test_support::ProcessOptions options;
  options.working_dir = dir.path();
  options.args = {"texts.txt", "texts", "program/texts.h", dir.file("texts.h")};
  test_support::ProcessResult result =
      test_support::run_process(std::string(TOOLS_BIN_DIR) + "/make_texts", options);
  return {result.exit_status, dir.read("texts.h"), result.err};
}

TEST(MakeTexts, writes_each_text_as_its_shift_jis_bytes_under_its_name) {
  const struct Case {
    const char* texts;
    const char* definition;  // the line expected in the header
  } cases[] = {
      {"A = \"ok\"\n", "inline constexpr char A[] = \"ok\";"},
      // A box character is the PC-98 one; a kanji its code page 932 code.
      {"BOX_1 = \"┏━ 年\"\n", "inline constexpr char BOX_1[] = \"\\x86\\xb1\\x86\\xa3 \\x94N\";"},
      // A hex digit after an escape starts a new literal, or the escape would take it in.
      {"HEX = \"─a1\"\n", "inline constexpr char HEX[] = \"\\x86\\xa2\" \"a1\";"},
      // Pieces on the lines below are joined; comments and blank lines are skipped.
      {"# a comment\n\nLINES = \"one\\n\"\n  # between\n        \"two \\\"\\\\\\a\"\n",
       "inline constexpr char LINES[] = \"one\\ntwo \\\"\\\\\\x07\";"},
      // The yen sign and the wave dash of a Japanese DOS.
      {"YEN = \"¥〜\"\n", "inline constexpr char YEN[] = \"\\\\\\x81`\";"},
  };
  for (const Case& c : cases) {
    const Made made = make_texts(c.texts);
    EXPECT_EQ(made.status, 0) << c.texts << made.err;
    EXPECT_NE(made.header.find(std::string("\n") + c.definition + "\n"), std::string::npos)
        << c.texts << made.header;
    EXPECT_NE(made.header.find("#ifndef PROGRAM_TEXTS_H_\n"), std::string::npos) << made.header;
    EXPECT_NE(made.header.find("namespace texts {"), std::string::npos) << made.header;
  }
}

TEST(MakeTexts, writes_each_text_once_more_as_utf8_in_a_namespace_of_its_own) {
  const Made made = make_texts("BOX = \"┏ 年\\n\"\nPLAIN = \"ok\"\n");
  EXPECT_EQ(made.status, 0) << made.err;
  const std::string twins =
      "\nnamespace utf8 {\n\n"
      "inline constexpr char BOX[] = \"\\xe2\\x94\\x8f \\xe5\\xb9\\xb4\\n\";\n"
      "inline constexpr char PLAIN[] = \"ok\";\n\n}  // namespace utf8\n}  // namespace texts\n";
  EXPECT_NE(made.header.find(twins), std::string::npos) << made.header;
}

TEST(MakeTexts, shows_each_text_above_its_bytes_as_written_in_quotes) {
  // Unquoted, a comment ending in a backslash would take the next line in.
  const Made made = make_texts("DIR = \"A:\\\\\"\n");
  EXPECT_NE(
      made.header.find("\n// line 1: \"A:\\\\\"\ninline constexpr char DIR[] = \"A:\\\\\";\n"),
      std::string::npos)
      << made.header;
}

TEST(MakeTexts, refuses_a_faulty_file_with_its_line_and_writes_nothing) {
  const struct Case {
    const char* texts;
    const char* message;  // standard error
  } cases[] = {
      {"A = \"ok\"\nB = \"x\"\n  \"y😀z\"\n",
       "texts.txt:3: '😀' has no Shift-JIS code (or is no UTF-8)\n"},
      {"A = \"\xe6\x96\"\n", "texts.txt:1: '\xe6\x96' has no Shift-JIS code (or is no UTF-8)\n"},
      {"A = \"\\q\"\n", "texts.txt:1: unknown escape (only \\n \\r \\t \\a \\\\ \\\" are known)\n"},
      {"A = \"open\n", "texts.txt:1: the closing quote is missing\n"},
      {"A = \"a\" x\n", "texts.txt:1: nothing may follow the closing quote\n"},
      {"A = bare\n", "texts.txt:1: a text goes in double quotes\n"},
      {"\"lost\"\n", "texts.txt:1: a piece without a name above it\n"},
      {"A = \"a\"\n\nA = \"b\"\n", "texts.txt:3: A is named twice\n"},
      {"lower = \"a\"\n", "texts.txt:1: 'lower' is no name (upper case, digits, '_')\n"},
      {"NAME \"a\"\n", "texts.txt:1: expected NAME = \"text\"\n"},
  };
  for (const Case& c : cases) {
    const Made made = make_texts(c.texts);
    EXPECT_EQ(made.status, 1) << c.texts;
    EXPECT_EQ(made.err, c.message) << c.texts;
    EXPECT_EQ(made.header, "") << c.texts;
  }
}

}  // namespace
