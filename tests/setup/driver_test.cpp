// The question sequence, the trailing backslash and whole runs of the setup
// binary with its keys from a pipe: what it shows, what it stores in
// tovix.ini, how it ends.
#include "setup/driver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "settings_image.h"
#include "support/fixture_file.h"
#include "support/process.h"
#include "support/sjis_text.h"
#include "support/temp_dir.h"

namespace {

using test_support::ProcessResult;
using test_support::sjis;

// In Shift JIS the second byte of a character can be 0x5C, the code of the backslash. 表 is 95 5C,
// so a path ending in it still needs a backslash, which a test of the last byte alone would miss.
TEST(AddTrailingBackslash, looks_at_the_last_character_not_the_last_byte) {
  const std::string b78(78, 'b');
  const struct {
    const char* label;
    std::string before;
    std::string after;
  } cases[] = {
      {"empty becomes a backslash", "", "\\"},
      {"A:\\TMP gets one", "A:\\TMP", "A:\\TMP\\"},
      {"A:\\TMP\\ is left alone", "A:\\TMP\\", "A:\\TMP\\"},
      {"ending in 表 (95 5C) gets one", "C:\\\x95\x5c", "C:\\\x95\x5c\\"},
      {"ending in ソ (83 5C) gets one", "\x83\x5c", "\x83\x5c\\"},
      {"ending in 十 (8F 5C) gets one", "X\x8f\x5c", "X\x8f\x5c\\"},
      {"表 then a backslash is left alone", "\x95\x5c\\", "\x95\x5c\\"},
      {"a lone backslash is left alone", "\\", "\\"},
      {"78 bytes get the 79th", b78, b78 + "\\"},
      {"79 bytes have no room and stay", b78 + "c", b78 + "c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The zeroed field supplies the terminator, as memcpy copies the text without one.
    DirField field = {};
    std::memcpy(field, c.before.data(), c.before.size());
    add_trailing_backslash(field);
    EXPECT_EQ(std::string(field), c.after);
    // The string comparison stops at the first zero, so stray bytes behind it would show up only
    // here.
    for (size_t at = c.after.size(); at < DIR_FIELD_SIZE; ++at) ASSERT_EQ(field[at], '\0') << at;
  }
}

// Keys for a whole run: every question's default (RET, or an empty line for
// the two directory questions) unless given; question 10 and 12 are left out
// when the question before them was answered n.
std::string answers(const std::map<int, std::string>& given) {
  std::string input;
  for (int question = 1; question <= 20; ++question) {
    // A given answer replaces the default whole and must bring its own line end where the question
    // reads a line, as in "17\r" or "A:\\TMP\n".
    auto answer = [&](int q) {
      auto found = given.find(q);
      return found != given.end() ? found->second : (q == 12 || q == 14) ? "\n" : "\r";
    };
    // An answer left in for a question that is not asked would be taken by the next one and shift
    // the rest. The match is exact: the skip needs a lowercase n and nothing after it.
    if ((question == 10 || question == 12) && (answer(question - 1) == "n")) continue;
    input += answer(question);
  }
  return input;
}

class SetupRun : public ::testing::Test {
 protected:
  ProcessResult run(const std::string& input) {
    test_support::DetachedRun program;
    program.program = SETUP_PATH;
    program.working_dir = dir_;
    program.stdin_bytes = input;
    return test_support::run_detached(program);
  }
  std::string file(const std::string& name) const {
    return test_support::read_file(dir_ + "/" + name);
  }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  test_support::TempDir tmp_;
  // Initialised from tmp_, so it must stay declared after it.
  std::string dir_ = tmp_.path();
};

const std::string SAVED = "\n\n" + sjis("tovix.iniをsaveしました。\n");
const std::string ABORTED = sjis("SETUP を中断しました。\n");

// RET also answers the last question, whose default declines the save, so the run ends with 255
// and an empty directory.
TEST_F(SetupRun, ret_everywhere_shows_every_default_and_aborts_without_a_file) {
  const ProcessResult result = run(answers({}));
  std::string want =
      sjis(test_support::read_fixture(std::string(FIXTURE_DIR) + "/setup/all_ret_declined.txt"));
  // The fixture spells the escape byte as five visible characters at its very start; they shrink
  // to the single byte the program prints.
  want.replace(0, 5, "\x1b");  // <ESC>
  EXPECT_EQ(result.out, want);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_TRUE(test_support::entries(dir_).empty());
}

TEST_F(SetupRun, the_end_of_input_declines_the_save) {
  // The second input ends in y long before question 20, and that y must not count as consent to
  // save.
  for (const std::string input : {"", "\r\ry"}) {
    SCOPED_TRACE(input);
    const ProcessResult result = run(input);
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_TRUE(result.out.ends_with(ABORTED));
    EXPECT_TRUE(test_support::entries(dir_).empty());
  }
}

// Each row changes a few answers and gives the bytes that then differ from the default image.
// Numbers are 16 bits, low byte first: 999 is 0x03E7, stored as E7 03, and -5 becomes FB FF.
// Function numbers are stored one lower, so 17 gives 0x10. Without EMS, four bytes are compared,
// as the page count behind the answer becomes 0.
TEST_F(SetupRun, answers_are_stored_at_their_offsets) {
  const std::string defaults = read_image_fixture("defaults.ini.txt");
  const struct {
    const char* label;
    std::map<int, std::string> given;
    size_t offset;
    // Values with a zero byte are built with an explicit length, since a plain literal would end
    // at that byte.
    std::string bytes;
  } cases[] = {
      {"every default", {}, 0, ""},
      {"F6 given function 1 stores 0", {{15, "1\r"}}, 20, {"\0\0", 2}},
      {"F6 given function 17 stores 16", {{15, "17\r"}}, 20, {"\x10\0", 2}},
      {"F10 given function 17 stores 16", {{19, "17\r"}}, 28, {"\x10\0", 2}},
      {"F10 given function 1 stores 0", {{19, "1\r"}}, 28, {"\0\0", 2}},
      {"F8 refused 18 then 2", {{17, "18\r2\r"}}, 24, {"\1\0", 2}},
      {"-5 pages", {{10, "-5\r"}}, 34, "\xfb\xff"},
      {"999 pages", {{10, "999\r"}}, 34, "\xe7\x03"},
      {"no EMS skips the page count", {{9, "n"}}, 32, {"\2\0\0\0", 4}},
      {"no temporary files skip the directory", {{11, "n"}}, 16, {"\2\0", 2}},
      {"A:\\TMP gets its backslash", {{12, "A:\\TMP\n"}}, 120, "A:\\TMP\\"},
      {"A:\\TMP\\ stays", {{12, "A:\\TMP\\\n"}}, 120, "A:\\TMP\\"},
      {"a CR before the LF is no part of the line", {{12, "A:\\TMP\r\n"}}, 120, "A:\\TMP\\"},
      {"ending in 表 gets a backslash", {{12, "C:\\\x95\x5c\n"}}, 120, "C:\\\x95\x5c\\"},
      {"A:\\DATA stays without a backslash", {{14, "A:\\DATA\n"}}, 40, "A:\\DATA"},
      {"circle names NORMAL", {{1, "o"}}, 2, {"\0\0", 2}},
      {"Ctrl-C and LF at a key question are dropped", {{2, "\x03\nn"}}, 4, {"\2\0", 2}},
      {"FEP yes", {{7, "Y"}}, 14, {"\1\0", 2}},
      {"case-sensitive yes", {{8, "y"}}, 30, {"\1\0", 2}},
      {"simple screen yes", {{13, "y"}}, 18, {"\1\0", 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::map<int, std::string> given = c.given;
    // Set for each row, as the default for question 20 would decline the save and leave no file to
    // compare.
    given[20] = "y";
    const ProcessResult result = run(answers(given));
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(result.out.ends_with(SAVED));
    // The whole image is compared, so a row also fails if an answer changes bytes outside its own
    // place.
    EXPECT_EQ(image_difference(file("tovix.ini"), patched(defaults, c.offset, c.bytes)), "");
    EXPECT_EQ(test_support::entries(dir_), std::vector<std::string>{"tovix.ini"});
  }
}

TEST_F(SetupRun, skipped_questions_are_not_shown) {
  const ProcessResult result = run(answers({{9, "n"}, {11, "n"}, {20, "y"}}));
  EXPECT_EQ(result.out.find(sjis("最大使用ページ")), std::string::npos);
  // Question 11 itself begins with テンポラリ, so the longer word is needed to look for question 12
  // alone.
  EXPECT_EQ(result.out.find(sjis("テンポラリディレクトリ")), std::string::npos);
  // No line end is printed for the page count that was not asked.
  EXPECT_NE(result.out.find(sjis("EMSを使用しますか?  <Yes/n> : NO\nテンポラリ")),
            std::string::npos);
}

// A directory may have 79 bytes, its backslash included. 79 bytes therefore pass only if the last
// character already is a backslash; 77 letters and 表 also make 79 but end in a character, and are
// asked again. prompts is one more than the number of refused lines.
TEST_F(SetupRun, a_temporary_directory_without_room_for_its_backslash_is_asked_again) {
  const std::string b79(79, 'b');
  const std::string b78(78, 'b');
  const std::string prompt = sjis(" -> テンポラリディレクトリを指定してください") + "  : ";
  const struct {
    const char* label;
    std::string lines;
    std::string stored;
    int prompts;
  } cases[] = {
      {"79 bytes ending in a letter, then D:\\T", b79 + "\nD:\\T\n", "D:\\T\\", 2},
      {"79 bytes ending in 表, then an empty line", b78.substr(1) + "\x95\x5c\n\n", "\\", 2},
      {"79 bytes ending in a backslash are kept", b78 + "\\\n", b78 + "\\", 1},
      {"78 bytes get the 79th", b78 + "\n", b78 + "\\", 1},
      {"80 bytes are too long, then E:", std::string(80, 'b') + "\nE:\n", "E:\\", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The defaults are one byte per question, so the first 11 bytes answer questions 1 to 11.
    // Behind the lines for question 12, \r answers 13, \n answers 14, five \r answer 15 to 19, and
    // y saves.
    const std::string input = answers({}).substr(0, 11) + c.lines + "\r\n\r\r\r\r\ry";
    const ProcessResult result = run(input);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    const std::string image = file("tovix.ini");
    // Checked before substr(), which needs the offset 120 to lie inside the image.
    ASSERT_EQ(image.size(), 200u);
    EXPECT_EQ(image.substr(120, c.stored.size() + 1), c.stored + '\0');
    size_t shown = 0;
    for (size_t at = result.out.find(prompt); at != std::string::npos;
         at = result.out.find(prompt, at + 1)) {
      ++shown;
    }
    EXPECT_EQ(shown, static_cast<size_t>(c.prompts));
  }
}

// The old file has 500 bytes and the image 200, so a write that did not cut the file would leave a
// tail of x. The file must also keep its spelling, with no second one beside it.
TEST_F(SetupRun, a_saved_run_replaces_an_older_longer_file_in_any_case_of_letters) {
  for (const std::string name : {"tovix.ini", "TOVIX.INI", "Tovix.Ini"}) {
    SCOPED_TRACE(name);
    put(name, std::string(500, 'x'));
    const ProcessResult result = run(answers({{20, "y"}}));
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(test_support::entries(dir_), std::vector<std::string>{name});
    EXPECT_EQ(image_difference(file(name), read_image_fixture("defaults.ini.txt")), "");
    // Without this the next spelling would find two files in the directory, which all three passes
    // share.
    std::remove((dir_ + "/" + name).c_str());
  }
}

// Question 2 gets an answer other than its default, so there is a change to lose when the last RET
// declines.
TEST_F(SetupRun, a_declined_save_leaves_the_old_file_as_it_was) {
  put("tovix.ini", "old contents");
  const ProcessResult result = run(answers({{2, "n"}}));
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_EQ(file("tovix.ini"), "old contents");
}

}  // namespace
