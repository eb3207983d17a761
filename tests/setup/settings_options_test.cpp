// tovix-setup's settings options run as a program: each setting changed by
// --set against the bytes at its offset, every refusal leaving tovix.ini
// byte for byte, the files it cannot use, values no save writes, answer
// files, the defaults and the locale's encoding.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "settings_image.h"
#include "support/process.h"
#include "support/sjis_text.h"
#include "support/temp_dir.h"
#include "support/test_locales.h"
#include "support/unprivileged.h"

namespace {

using test_support::ProcessResult;
using test_support::sjis;

// Each test gets its own temporary directory, which is also the program's working directory, so
// relative names such as tovix.ini and mine.txt resolve there.
class SettingsOptions : public ::testing::Test {
 protected:
  // Blocks until the child has finished and returns its exit status and both outputs. Standard
  // input is empty unless a test passes some, which matters for --answers with a dash.
  ProcessResult run(std::vector<std::string> args, const std::string& input = "",
                    std::vector<std::string> env = {}) const {
    test_support::DetachedRun program;
    program.program = SETUP_PATH;
    program.working_dir = dir_;
    program.args = std::move(args);
    program.stdin_bytes = input;
    program.env = std::move(env);
    return test_support::run_detached(program);
  }
  std::string file() const { return tmp_.read("tovix.ini"); }
  void put(const std::string& bytes) const { tmp_.write("tovix.ini", bytes); }
  // Must stay above dir_: members are initialised in the order of their declaration, and dir_
  // calls tmp_.path().
  test_support::TempDir tmp_;
  std::string dir_ = tmp_.path();
  // Read afresh for each test, as the image that the expected files are patched from.
  const std::string defaults_ = read_image_fixture("defaults.ini.txt");
};

// A 16-bit value, low byte first: 999 is 0x03E7 and gives E7 03, -99 is 0xFF9D and gives 9D FF.
// The braces build a string of two chars, so word(0) is two zero bytes and not an empty string.
std::string word(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// A directory field of 80 bytes, padded with zeros. The text may be 80 bytes at most, because the
// subtraction is unsigned and would wrap beyond that.
std::string field(const std::string& text) { return text + std::string(80 - text.size(), '\0'); }

// Choices are stored as 0, 1 and 2 for normal, extra and no-use, yes and no as 1 and 2, and
// function keys as the number minus one. Case does not matter in the values, and leading zeros do
// not count against a number's length.
TEST_F(SettingsOptions, set_writes_each_setting_at_its_offset_and_nothing_else) {
  const std::string b78(78, 'b');
  // temp_dir gains a closing backslash unless it has one, while data_dir is stored as given. For
  // C:\表 the last byte is already 0x5C, but as the second half of a character, so a real backslash
  // must still follow. With 78 bytes and its backslash temp_dir fills all 79 usable bytes.
  const struct {
    std::string assignment;
    size_t offset;
    std::string bytes;
  } cases[] = {
      {"circle_name_input=normal", 2, word(0)},
      {"circle_name_input=EXTRA", 2, word(1)},
      {"circle_name_input=No-Use", 2, word(2)},
      {"category_input=no", 4, word(2)},
      {"author_input=NO", 6, word(2)},
      {"search_from_top=yes", 8, word(1)},
      {"copy_event=no", 10, word(2)},
      {"auto_date=no", 12, word(2)},
      {"fep_control=Yes", 14, word(1)},
      {"case_sensitive_search=yes", 30, word(1)},
      {"use_ems=no", 32, word(2)},
      {"ems_pages=-99", 34, word(-99)},
      {"ems_pages=999", 34, word(999)},
      {"ems_pages=+7", 34, word(7)},
      {"ems_pages=0000999", 34, word(999)},
      {"ems_pages=-0000099", 34, word(-99)},
      {"f8=00000000000017", 24, word(16)},
      {"use_temp_files=no", 16, word(2)},
      {"temp_dir=A:\\TMP", 120, field("A:\\TMP\\")},
      {"temp_dir=A:\\TMP\\", 120, field("A:\\TMP\\")},
      {"temp_dir=", 120, field("\\")},
      {"temp_dir=C:\\表", 120, field("C:\\\x95\x5c\\")},
      {"temp_dir=" + b78 + "\\", 120, field(b78 + "\\")},
      {"simple_screen=yes", 18, word(1)},
      {"data_dir=D:\\データ", 40, field(sjis("D:\\データ"))},
      {"data_dir=A:\\DATA", 40, field("A:\\DATA")},
      {"data_dir=" + b78 + "c", 40, field(b78 + "c")},
      {"f6=17", 20, word(16)},
      {"f7=1", 22, word(0)},
      {"f8=2", 24, word(1)},
      {"f9=9", 26, word(8)},
      {"f10=1", 28, word(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment);
    // Starts each row from the defaults, so that a change left by the row before cannot show up as
    // a difference.
    put(defaults_);
    const ProcessResult result = run({"--set", c.assignment});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Comparing the whole image, not just the bytes at the offset, is what proves that nothing
    // else moved.
    EXPECT_EQ(image_difference(file(), patched(defaults_, c.offset, c.bytes)), "");
  }
}

// All assignments are checked before the file is written, so a good f6=2 beside a bad use_ems is
// not saved. The signs differ by setting: ems_pages takes +7, whereas f6 refuses +3. Names must
// match in case, unlike the values.
TEST_F(SettingsOptions, every_refusal_names_the_value_and_leaves_the_file_byte_for_byte) {
  // Fits data_dir alone, but one more character makes 80 bytes. For temp_dir 79 bytes are already
  // too many, as the added backslash would be the 80th.
  const std::string b79(79, 'b');
  const struct {
    std::vector<std::string> args;
    std::string told;  // in the message
  } cases[] = {
      {{"--set", "use_ems=maybe"}, "use_ems=maybe"},
      {{"--set", "use_ems=y"}, "use_ems=y"},
      {{"--set", "use_ems= yes"}, "use_ems= yes"},
      {{"--set", "circle_name_input=no use"}, "circle_name_input=no use"},
      {{"--set", "f6=0"}, "f6=0"},
      {{"--set", "f6=18"}, "f6=18"},
      {{"--set", "f6=+3"}, "f6=+3"},
      {{"--set", "f10=1.0"}, "f10=1.0"},
      {{"--set", "ems_pages=-100"}, "ems_pages=-100"},
      {{"--set", "ems_pages=1000"}, "ems_pages=1000"},
      {{"--set", "ems_pages="}, "ems_pages="},
      {{"--set", "ems_pages=0x10"}, "ems_pages=0x10"},
      {{"--set", "data_dir=" + b79 + "c"}, "data_dir=" + b79 + "c"},
      {{"--set", "temp_dir=" + b79}, "temp_dir=" + b79},
      {{"--set", "data_dir=😀"}, "data_dir=😀"},
      {{"--set", "data_dir=\xff"}, "data_dir=\xff"},
      {{"--set", "colour=blue"}, "colour=blue"},
      {{"--set", "USE_EMS=no"}, "USE_EMS=no"},
      {{"--set", "f6=2", "f6=3"}, "f6=3"},
      {{"--set", "f6"}, "f6"},
      {{"--set", "f6=2", "use_ems=perhaps"}, "use_ems=perhaps"},  // the good one not written either
      {{"--set"}, "--set"},
      {{"--get"}, "--get"},
      {{"--answers"}, "--answers"},
      {{"--set", "f6=2", "--show"}, "--show"},
      {{"--edit", "--defaults"}, "--defaults"},
      {{"--json"}, "--json"},
      {{"--show", "--show"}, "--show"},
      {{"--frobnicate"}, "--frobnicate"},
      {{"-x"}, "-x"},
      {{"--answers", "missing.txt"}, "missing.txt"},
  };
  // Differs from the defaults in temp_dir, so a refusal that quietly rewrote the file with
  // defaults would be caught.
  const std::string before = patched(defaults_, 120, field("T:\\"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    put(before);
    const ProcessResult result = run(c.args);
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(image_difference(file(), before), "");
    // No temporary or lock file may stay beside the settings either.
    EXPECT_EQ(tmp_.entries(), std::vector<std::string>{"tovix.ini"});
  }
}

// The image is exactly 200 bytes, the last field being 80 bytes from offset 120, so 199 and 201
// are both refused with the size in the message. The file is created as TOVIX.INI, yet must be
// found and reported as tovix.ini, and no second file in lower case may appear.
TEST_F(SettingsOptions, a_file_that_cannot_be_used_is_told_and_nothing_is_written) {
  const struct {
    const char* label;
    // Creates the unusable entry at the path it is given. The lambdas capture nothing, which lets
    // them convert to a plain function pointer.
    void (*make)(const std::string& path);
    std::string reason;
  } cases[] = {
      {"short", [](const std::string& p) { test_support::write_file(p, std::string(199, '\0')); },
       "199"},
      {"long", [](const std::string& p) { test_support::write_file(p, std::string(201, '\0')); },
       "201"},
      {"empty", [](const std::string& p) { test_support::write_file(p, ""); }, "(0"},
      {"a directory", [](const std::string& p) { mkdir(p.c_str(), 0755); }, "Is a directory"},
      {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "Not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Reading, changing and editing must all refuse alike. With the FIFO this also shows that the
    // program does not hang, since a plain open for reading waits for a writer that never comes.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--show"}, {"--get", "f6"}, {"--set", "f6=2"}, {"--answers", "-"}, {"--edit"}}) {
      SCOPED_TRACE(args[0]);
      // A new directory for every combination, because mkdir and mkfifo fail on a name that
      // exists.
      test_support::TempDir dir;
      c.make(dir.file("TOVIX.INI"));
      test_support::DetachedRun program;
      program.program = SETUP_PATH;
      program.working_dir = dir.path();
      program.args = args;
      // A valid answer, so that --answers can be refused for the settings file alone and not for
      // its input.
      program.stdin_bytes = "f6=2\n";
      const ProcessResult result = test_support::run_detached(program);
      EXPECT_EQ(result.exit_status, 255);
      EXPECT_EQ(result.out, "");
      EXPECT_NE(result.err.find("tovix.ini: "), std::string::npos) << result.err;
      EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
      EXPECT_EQ(dir.entries(), std::vector<std::string>{"TOVIX.INI"});
    }
  }
}

TEST_F(SettingsOptions, an_unreadable_file_is_told_and_left_alone) {
  // Skips where file permissions would not stop the program, as the refusal could not then be
  // provoked.
  if (std::string why = test_support::why_writes_are_not_refused(); !why.empty())
    GTEST_SKIP() << why;
  put(defaults_);
  ASSERT_EQ(chmod(tmp_.file("tovix.ini").c_str(), 0), 0);
  // Lets another uid pass through the directory, so that the error comes from the file's own mode
  // 0.
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  // As root the run drops to uid 65534, from a copy of the program it can
  // reach wherever the build lies.
  test_support::TempDir bin_dir;
  test_support::DetachedRun program;
  program.program = test_support::program_for_refused(bin_dir, SETUP_PATH);
  program.working_dir = dir_;
  program.args = {"--set", "f6=2"};
  program.as_uid = test_support::refused_uid();
  const ProcessResult result = test_support::run_detached(program);
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_NE(result.err.find("tovix.ini: Permission denied"), std::string::npos) << result.err;
  // Has to come before file(), which could not otherwise read the bytes to compare.
  ASSERT_EQ(chmod(tmp_.file("tovix.ini").c_str(), 0644), 0);
  EXPECT_EQ(file(), defaults_);
}

// Odd values are tolerated on reading: they are shown as numbers with a warning on standard error,
// and the exit status stays 0. A later --set changes the settings it names and carries the odd
// ones over, including the two words that have no name.
TEST_F(SettingsOptions, values_no_save_writes_are_shown_as_numbers_and_kept_by_set) {
  std::string odd = patched(defaults_, 4, word(7));  // category_input
  odd = patched(odd, 34, word(5000));                // ems_pages
  odd = patched(odd, 0, word(5));                    // the leading word
  odd = patched(odd, 38, word(1));                   // the trailing word's copy
  // Stored -1 plus one is 0, hence the f6=0 expected below.
  odd = patched(odd, 20, word(-1));                  // f6
  put(odd);
  const ProcessResult shown = run({"--show"});
  EXPECT_EQ(shown.exit_status, 0);
  // A function key shows its stored number plus one, whatever it is.
  for (const char* line : {"\ncategory_input=7\n", "\nems_pages=5000\n", "\nf6=0\n"}) {
    EXPECT_NE(shown.out.find(line), std::string::npos) << line;
  }
  // The unnamed words have no setting to quote, so the warning gives their offsets, 0 and 38.
  for (const char* told : {"category_input=7", "ems_pages=5000", "f6=0", "0", "38"}) {
    EXPECT_NE(shown.err.find(told), std::string::npos) << told << " in " << shown.err;
  }
  const ProcessResult json = run({"--show", "--json"});
  // A yes/no setting is normally true or false in JSON; a 7 is neither and comes out as a number.
  EXPECT_NE(json.out.find("\"category_input\": 7,"), std::string::npos) << json.out;
  EXPECT_EQ(run({"--get", "ems_pages"}).out, "5000\n");
  // --get warns about the settings it names only.
  const ProcessResult got = run({"--get", "ems_pages"});
  EXPECT_NE(got.err.find("ems_pages=5000"), std::string::npos) << got.err;
  EXPECT_EQ(got.err.find("category_input"), std::string::npos) << got.err;
  // With a normal value asked for, the odd ones elsewhere in the file cause no warning at all.
  EXPECT_EQ(run({"--get", "copy_event"}).err, "");

  ASSERT_EQ(run({"--set", "f7=2", "copy_event=no"}).exit_status, 0);
  // Built on odd, not on the defaults: only offsets 22 and 10 may have changed.
  EXPECT_EQ(image_difference(file(), patched(patched(odd, 22, word(1)), 10, word(2))), "");
}

// Reading must not create the file, which the empty directory at the end confirms. The notice goes
// to standard error, so the output stays usable as an answer file.
TEST_F(SettingsOptions, show_and_get_without_a_file_give_the_defaults_and_say_so) {
  const ProcessResult shown = run({"--show"});
  EXPECT_EQ(shown.exit_status, 0);
  EXPECT_NE(shown.out.find("\ntemp_dir=\\\n"), std::string::npos);
  EXPECT_NE(shown.err.find("tovix.ini"), std::string::npos);
  // The default for f8 is stored as 9 and shown as 10.
  EXPECT_EQ(run({"--get", "f8"}).out, "10\n");
  EXPECT_TRUE(tmp_.entries().empty());
}

TEST_F(SettingsOptions, show_prints_each_setting_after_its_question) {
  // The directory is stored in Shift-JIS but expected back in UTF-8 below, so the row covers the
  // conversion as well as the layout.
  put(patched(patched(defaults_, 40, field(sjis("D:\\データ"))), 2, word(2)));
  const ProcessResult shown = run({"--show"});
  EXPECT_EQ(shown.exit_status, 0);
  EXPECT_EQ(shown.err, "");
  // Checked with starts_with because the first question has no line break before it, unlike the
  // parts searched for next.
  EXPECT_TRUE(shown.out.starts_with("# サークル名の自動入力方法は?\ncircle_name_input=no-use\n"))
      << shown.out;
  for (const char* part :
       {"\n# EMSの最大使用ページを入力して下さい(0=MAX)\nems_pages=0\n",
        "\n# デフォルトデータディレクトリを指定してください\ndata_dir=D:\\データ\n",
        "\n# F10の機能番号を入力して下さい\nf10=17\n"}) {
    EXPECT_NE(shown.out.find(part), std::string::npos) << part;
  }
  // --get prints the bare value, without the name or the question.
  EXPECT_EQ(run({"--get", "data_dir"}).out, "D:\\データ\n");
  EXPECT_EQ(run({"--get", "circle_name_input"}).out, "no-use\n");
}

// Yes and no become booleans, numbers stay numbers, and the three-way choices and directories
// become strings.
TEST_F(SettingsOptions, json_has_the_same_names_and_typed_values) {
  // The bytes test the escaping: the quote gets a backslash, 0x80 is no character and becomes
  // U+FFFD, and 表 comes through whole. Its second byte is 0x5C, so escaping before conversion
  // would split it.
  put(patched(patched(defaults_, 40, field("A\"\x80\x95\x5c")), 120, field("C:\\")));
  const ProcessResult json = run({"--show", "--json"});
  EXPECT_EQ(json.exit_status, 0);
  EXPECT_TRUE(
      json.out.starts_with("{\n  \"circle_name_input\": \"extra\",\n  \"category_input\": true,\n"))
      << json.out;
  // The last part includes the closing brace, which also proves that no comma follows the final
  // member.
  for (const char* member :
       {"\n  \"search_from_top\": false,\n", "\n  \"ems_pages\": 0,\n",
        "\n  \"temp_dir\": \"C:\\\\\",\n", "\n  \"data_dir\": \"A\\\"\xEF\xBF\xBD表\",\n",
        "\n  \"f10\": 17\n}\n"}) {
    EXPECT_NE(json.out.find(member), std::string::npos) << member << " in " << json.out;
  }
}

TEST_F(SettingsOptions, answer_files_take_comments_blank_lines_and_crlf) {
  put(defaults_);
  // The CR after f6=2 must not become part of the value, and the f7 line is a comment, so just f6
  // and f8's neighbours stay out of it: offsets 20 and 32 are the two that change.
  tmp_.write("mine.txt", "# a comment\n\n  \nf6=2\r\n#f7=3\nuse_ems=no\n");
  ASSERT_EQ(run({"--answers", "mine.txt"}).exit_status, 0);
  EXPECT_EQ(image_difference(file(), patched(patched(defaults_, 20, word(1)), 32, word(2))), "");
  // From standard input, with --set beside it; a line refused names its number.
  ASSERT_EQ(run({"--answers", "-", "--set", "f9=3"}, "f8=4").exit_status, 0);
  // Four bytes from offset 24 cover f8 and f9 together: 4 from the input is stored as 3, and 3
  // from --set as 2. The input has no line end, which is accepted too.
  EXPECT_EQ(file().substr(24, 4), word(3) + word(2));
  const std::string kept = file();
  const ProcessResult refused = run({"--answers", "-"}, "f8=5\n\nf8=6\nnothing\n");
  EXPECT_EQ(refused.exit_status, 255);
  EXPECT_NE(refused.err.find(":3: f8=6: "), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find(":4: nothing: "), std::string::npos) << refused.err;
  EXPECT_EQ(file(), kept);
  // A name given twice within the file, or within --set, is refused; --set
  // wins over the file, whatever their order.
  EXPECT_EQ(run({"--answers", "-"}, "f8=4\nf8=5\n").exit_status, 255);
  EXPECT_EQ(run({"--set", "f8=4", "f8=5"}).exit_status, 255);
  EXPECT_EQ(file(), kept);
  // Either order gives the same file: f8 takes the 5 from --set over the 4 from the input, while
  // f9=6, named in the input alone, still applies.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--answers", "-", "--set", "f8=5"}, {"--set", "f8=5", "--answers", "-"}}) {
    SCOPED_TRACE(args[0]);
    put(kept);
    const ProcessResult overridden = run(args, "f8=4\nf9=6\n");
    EXPECT_EQ(overridden.exit_status, 0) << overridden.err;
    EXPECT_EQ(file().substr(24, 4), word(4) + word(5));
  }
}

TEST_F(SettingsOptions, answer_files_as_people_write_them) {
  // A byte-order mark left in place would become part of the first name or hide the # of a
  // comment. The indented rows allow blanks and tabs before the #.
  const struct {
    const char* label;
    std::string text;
    size_t offset;
    std::string bytes;
  } cases[] = {
      {"a UTF-8 byte-order mark first",
       "\xEF\xBB\xBF"
       "f6=2\n",
       20, word(1)},
      {"a mark before a comment", "\xEF\xBB\xBF# mine\nf6=3\n", 20, word(2)},
      {"an indented comment", "  # mine\n\t# more\nf7=3\n", 22, word(2)},
      {"as --show prints them", "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    put(defaults_);
    // The row without a text of its own feeds back what --show prints. Its questions start with #
    // and pass as comments, and the answers leave the image as it was.
    const std::string text = c.text.empty() ? run({"--show"}).out : c.text;
    const ProcessResult result = run({"--answers", "-"}, text);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(image_difference(file(), patched(defaults_, c.offset, c.bytes)), "");
  }
}

// The output of --show can serve as an answer file. Values a save may write return to the same
// bytes, and the others are refused without touching the file.
TEST_F(SettingsOptions, values_come_back_as_they_are_shown) {
  // Function keys one to one: stored 16 is f6=17, stored 17 is f6=18, which
  // --answers refuses instead of turning it into 16.
  for (const int stored : {0, 16, 17, -1}) {
    SCOPED_TRACE(stored);
    const std::string image = patched(defaults_, 20, word(stored));
    put(image);
    const ProcessResult shown = run({"--show"});
    EXPECT_NE(shown.out.find("\nf6=" + std::to_string(stored + 1) + "\n"), std::string::npos);
    const ProcessResult back = run({"--answers", "-"}, shown.out);
    // 0 to 16 are the stored forms of function numbers 1 to 17. Stored 17 and -1 are shown as 18
    // and 0, which both fall outside.
    const bool saved_value = stored >= 0 && stored <= 16;
    EXPECT_EQ(back.exit_status, saved_value ? 0 : 255) << back.err;
    // The same image is expected in both outcomes, either written back unchanged or not written at
    // all.
    EXPECT_EQ(file(), image);
  }
  // A directory with a control byte is refused, by --set and --answers alike.
  for (const std::string value : {"a\nb", "a\rb", "a\tb",
                                  "a\x1b"
                                  "b",
                                  "a\x7f"
                                  "b"}) {
    for (const char* name : {"data_dir", "temp_dir"}) {
      SCOPED_TRACE(std::string(name) + " " + value);
      put(defaults_);
      const ProcessResult set = run({"--set", std::string(name) + "=" + value});
      EXPECT_EQ(set.exit_status, 255);
      EXPECT_NE(set.err.find("制御文字は使えません"), std::string::npos) << set.err;
      // A line break cannot stand inside an answer line: the value would end at a and b would
      // become a line of its own.
      if (value.find('\n') == std::string::npos) {
        EXPECT_EQ(run({"--answers", "-"}, std::string(name) + "=" + value + "\n").exit_status, 255);
      }
      EXPECT_EQ(file(), defaults_);
    }
  }
}

TEST_F(SettingsOptions, get_prints_each_name_asked_one_a_line_in_order) {
  put(patched(defaults_, 40, field("A:\\DATA")));
  // f10 is asked twice on purpose; the answers follow the request one for one, without dropping
  // repeats.
  const ProcessResult got = run({"--get", "f10", "data_dir", "use_ems", "f10"});
  EXPECT_EQ(got.exit_status, 0);
  EXPECT_EQ(got.out, "17\nA:\\DATA\nyes\n17\n");
  const ProcessResult unknown = run({"--get", "f10", "colour"});
  EXPECT_EQ(unknown.exit_status, 255);
  // The known f10 is not printed either, so the names are checked before any value goes out and a
  // caller never gets half an answer.
  EXPECT_EQ(unknown.out, "");
  EXPECT_NE(unknown.err.find("colour"), std::string::npos);
}

// --set has to read the old image and so fails on a broken one. --defaults starts from the
// built-in values without needing it, which makes it the way out of such a file.
TEST_F(SettingsOptions, defaults_write_the_default_file_over_anything) {
  put("broken");
  EXPECT_EQ(run({"--set", "f6=2"}).exit_status, 255);
  EXPECT_EQ(file(), "broken");
  ASSERT_EQ(run({"--defaults"}).exit_status, 0);
  EXPECT_EQ(image_difference(file(), defaults_), "");
  // A normal entry mode that must not survive: --defaults discards the current values first and
  // applies the answers after that, leaving f6 as the only difference.
  put(patched(defaults_, 2, word(0)));
  ASSERT_EQ(run({"--defaults", "--answers", "-"}, "f6=3\n").exit_status, 0);
  EXPECT_EQ(image_difference(file(), patched(defaults_, 20, word(2))), "");
  // Without a file --set starts from the defaults too.
  ASSERT_EQ(unlink(tmp_.file("tovix.ini").c_str()), 0);
  ASSERT_EQ(run({"--set", "simple_screen=yes"}).exit_status, 0);
  EXPECT_EQ(image_difference(file(), patched(defaults_, 18, word(1))), "");
}

// Whatever the terminal's encoding, the file holds Shift-JIS. The same word is typed in either
// encoding, must give the same stored bytes, and must be printed back in the encoding it was typed
// in.
TEST_F(SettingsOptions, arguments_and_output_are_in_the_locales_encoding) {
  for (const test_support::LocaleKind kind :
       {test_support::LocaleKind::SHIFT_JIS, test_support::LocaleKind::EUC_JP}) {
    const test_support::TestLocale locale = test_support::test_locale(kind);
    SCOPED_TRACE(locale.label);
    // The label is traced first; a locale without a name has nothing to run under, so the loop
    // goes on to the next one.
    if (locale.name.empty()) continue;
    const std::vector<std::string> env = test_support::locale_env(locale);
    const std::string typed = kind == test_support::LocaleKind::SHIFT_JIS
                                  ? sjis("データ")
                                  : std::string("\xa5\xc7\xa1\xbc\xa5\xbf");  // データ in EUC-JP
    put(defaults_);
    ASSERT_EQ(run({"--set", "data_dir=" + typed}, "", env).exit_status, 0);
    // Three characters of two bytes and the zero after them make the seven bytes.
    EXPECT_EQ(file().substr(40, 7), sjis("データ") + '\0');
    EXPECT_EQ(run({"--get", "data_dir"}, "", env).out, typed + "\n");
    EXPECT_NE(run({"--show"}, "", env).out.find("\ndata_dir=" + typed + "\n"), std::string::npos);
  }
}

// A line may have 4096 bytes, its line end not counted, and the whole input 1 MiB. The "# " and
// 4095 letters make 4097, one too many, and a comment gets no exemption. The 3 MiB of zero bytes
// hold no line end, so they must be refused as an oversized first line.
TEST_F(SettingsOptions, answer_files_past_their_bounds_are_refused_without_reading_on) {
  put(defaults_);
  const std::string long_line = "data_dir=" + std::string(5000, 'x') + "\n";
  const struct {
    const char* label;
    std::string text;
    std::string told;
  } cases[] = {
      {"a line of 4097 bytes", "f6=2\n# " + std::string(4095, 'c') + "\n", ":2: # cc"},
      {"a line of 5000 bytes first", long_line, ":1: data_dir=xxx"},
      {"a last line without its end", "f6=2\n" + std::string(4097, 'd'), ":2: ddd"},
      {"NUL bytes without end", std::string(3 << 20, '\0'), ":1: "},
      {"more than 1 MiB of short lines",
       [] {
         // Each line is 17 bytes long and the loop stops just past 1 MiB, so the total alone can
         // be the reason for the refusal.
         std::string lines;
         while (lines.size() <= (1u << 20)) lines += "# a comment line\n";
         return lines;
       }(),
       "(standard input): 1MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ProcessResult result = run({"--answers", "-"}, c.text);
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err.substr(0, 300);
    // The message quotes a short part of the line only.
    EXPECT_LT(result.err.size(), 400u);
    // In two of the rows a valid f6=2 comes before the bad line and must not be applied.
    EXPECT_EQ(file(), defaults_);
  }
  // Within the bounds: a line of 4096 bytes is read (and refused for its value).
  const ProcessResult within = run({"--answers", "-"}, "# " + std::string(4094, 'c') + "\nf6=2\n");
  // The long line is a comment of exactly 4096 bytes, so the run succeeds.
  EXPECT_EQ(within.exit_status, 0) << within.err.substr(0, 300);
}

// Runs changing the file at once take turns: none loses another's change.
TEST_F(SettingsOptions, concurrent_changes_lose_nothing) {
  put(defaults_);
  // No two entries touch the same setting, so the final file does not depend on the order in which
  // the runs get their turn.
  const std::vector<std::string> assignments = {"circle_name_input=normal",
                                                "category_input=no",
                                                "author_input=no",
                                                "search_from_top=yes",
                                                "copy_event=no",
                                                "auto_date=no",
                                                "fep_control=yes",
                                                "case_sensitive_search=yes",
                                                "use_ems=no",
                                                "ems_pages=7",
                                                "use_temp_files=no",
                                                "temp_dir=T:",
                                                "simple_screen=yes",
                                                "data_dir=D:",
                                                "f6=2",
                                                "f7=3",
                                                "f8=4",
                                                "f9=5",
                                                "f10=6"};
  std::string expected = defaults_;
  {
    // Applies the same assignments one after another in a separate directory, which gives the
    // result the parallel runs have to match.
    test_support::TempDir scratch;
    scratch.write("tovix.ini", defaults_);
    for (const std::string& a : assignments) {
      test_support::DetachedRun one;
      one.program = SETUP_PATH;
      one.working_dir = scratch.path();
      one.args = {"--set", a};
      ASSERT_EQ(test_support::run_detached(one).exit_status, 0) << a;
    }
    expected = scratch.read("tovix.ini");
  }
  // Repeated because a lost change depends on timing and might not show in a single round.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    put(defaults_);
    std::vector<test_support::DetachedRun> runs;
    for (const std::string& a : assignments) {
      test_support::DetachedRun one;
      one.program = SETUP_PATH;
      one.working_dir = dir_;
      one.args = {"--set", a};
      runs.push_back(one);
    }
    // Sized before the threads start, so each one writes its own element and the vector never
    // reallocates under them.
    std::vector<ProcessResult> results(runs.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < runs.size(); ++i) {
      // i is captured by value, as the loop goes on changing it. runs is shared by reference,
      // which holds because it is complete by now and outlives the threads.
      threads.emplace_back([&, i] { results[i] = test_support::run_detached(runs[i]); });
    }
    // All threads must be joined before results and the file are read.
    for (std::thread& t : threads) t.join();
    for (const ProcessResult& result : results) EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(image_difference(file(), expected), "");
    EXPECT_EQ(tmp_.entries(), std::vector<std::string>{"tovix.ini"});
  }
}

// Shows that writers take turns through an exclusive flock on the directory itself, not on
// tovix.ini or a separate lock file. A run that cannot get it gives up with a message after a
// limited wait.
TEST_F(SettingsOptions, a_lock_held_too_long_is_told_and_the_file_left_alone) {
  put(defaults_);
  // A descriptor of its own: flock belongs to the open file, so the program's separate open of the
  // same directory conflicts with it.
  const int directory = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  ASSERT_EQ(flock(directory, LOCK_EX), 0);  // another holder, for longer than the wait
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult result = run({"--set", "f6=2"});
  // Taken before the lock is released, so it covers just the blocked run.
  const auto waited = std::chrono::steady_clock::now() - start;
  // Releases the lock, which the last run of this test needs.
  close(directory);
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_EQ(result.err,
            "tovix-setup: tovix.iniを他の実行が書き換えています(5秒待ちました)。\n"
            "tovix-setup: 何も書き込みませんでした。\n");
  // One second less than the five in the message, as slack for the timing; a run that failed at
  // once would still be caught.
  EXPECT_GE(waited, std::chrono::seconds(4));
  EXPECT_EQ(file(), defaults_);
  EXPECT_EQ(tmp_.entries(), std::vector<std::string>{"tovix.ini"});
  // Let go, the same run goes through.
  EXPECT_EQ(run({"--set", "f6=2"}).exit_status, 0);
}

}  // namespace
