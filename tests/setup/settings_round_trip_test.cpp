// One rule for both ways of giving the settings: over random answers, the
// file that --answers writes is the one the piped dialogue writes for the
// same answers, --show of it fed to --answers gives it back, and a piped
// --edit that takes every answer offered leaves it as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/sjis_text.h"
#include "support/temp_dir.h"

namespace {

using test_support::ProcessResult;
using test_support::sjis;

ProcessResult run_in(const std::string& dir, std::vector<std::string> args,
                     const std::string& input) {
  test_support::DetachedRun program;
  program.program = SETUP_PATH;
  program.working_dir = dir;
  program.args = std::move(args);
  program.stdin_bytes = input;
  return test_support::run_detached(program);
}

// The keys of one piped dialogue and the name=value lines that say the same.
struct Answers {
  std::string keys;
  std::vector<std::string> lines;
};

class RandomAnswers {
 public:
  explicit RandomAnswers(unsigned seed) : random_(seed) {}

  Answers make() {
    Answers a;
    mode(a);
    for (const char* name : {"category_input", "author_input", "search_from_top", "copy_event",
                             "auto_date", "fep_control", "case_sensitive_search"}) {
      yes_no(a, name);
    }
    if (yes_no(a, "use_ems")) {
      const bool typed = pick(3) != 0;
      const int pages = static_cast<int>(pick(1099)) - 99;
      a.keys += typed ? std::to_string(pages) + "\r" : "\r";
      line(a, "ems_pages", typed ? std::to_string(pages) : "0", !typed);
    }
    if (yes_no(a, "use_temp_files")) directory(a, "temp_dir");
    yes_no(a, "simple_screen");
    directory(a, "data_dir");
    const int shown[] = {1, 6, 10, 14, 17};
    for (int key = 0; key < 5; ++key) {
      const bool typed = pick(2) != 0;
      const int function = static_cast<int>(pick(17)) + 1;
      a.keys += typed ? std::to_string(function) + "\r" : "\r";
      line(a, "f" + std::to_string(key + 6), std::to_string(typed ? function : shown[key]), !typed);
    }
    a.keys += "y";
    std::shuffle(a.lines.begin(), a.lines.end(), random_);
    return a;
  }

 private:
  unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random_); }

  // An answer kept at its default is given as a line or not, at random.
  void line(Answers& a, const std::string& name, const std::string& value, bool is_default) {
    if (!is_default || pick(2) == 0) a.lines.push_back(name + "=" + value);
  }

  void mode(Answers& a) {
    static const char* const keys[] = {"o", "E", "n", "\r"};
    static const char* const values[] = {"normal", "extra", "no-use", "extra"};
    const unsigned k = pick(4);
    a.keys += keys[k];
    line(a, "circle_name_input", values[k], k == 3);
  }

  // The default of every yes/no question but these is yes.
  bool yes_no(Answers& a, const std::string& name) {
    const bool default_no = name == "search_from_top" || name == "fep_control" ||
                            name == "case_sensitive_search" || name == "simple_screen";
    const unsigned k = pick(3);
    const bool yes = k == 0 ? true : k == 1 ? false : !default_no;
    a.keys += k == 0 ? "y" : k == 1 ? "N" : "\r";
    line(a, name, yes ? "yes" : "no", k == 2);
    return yes;
  }

  void directory(Answers& a, const std::string& name) {
    static const char* const pieces[] = {"A", "z",      ":",  "\\", "_", " ",
                                         "1", "データ", "表", "ｶ",  "~"};
    std::string text;
    for (unsigned n = pick(8); n > 0; --n) text += pieces[pick(std::size(pieces))];
    a.keys += sjis(text) + "\n";
    line(a, name, text, false);
  }

  std::mt19937 random_;
};

// The keys of a piped --edit that take every answer offered.
std::string take_every_answer(const std::string& image) {
  const bool ems = image[32] == 1;
  const bool temp_files = image[16] == 1;
  std::string keys = std::string(9, '\r');  // questions 1 to 9
  if (ems) keys += "\r";
  keys += "\r";
  if (temp_files) keys += "\n";
  keys += "\r\n";  // simple screen, data directory
  keys += std::string(5, '\r') + "y";
  return keys;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

TEST(SettingsRoundTrip, answers_and_the_dialogue_give_one_file_and_show_gives_it_back) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const Answers answers = RandomAnswers(seed).make();
    SCOPED_TRACE("seed " + std::to_string(seed) + ":\n" + joined(answers.lines));
    test_support::TempDir asked, given, shown;

    const ProcessResult dialogue = run_in(asked.path(), {}, answers.keys);
    ASSERT_EQ(dialogue.exit_status, 0) << dialogue.err;
    const std::string image = asked.read("tovix.ini");
    ASSERT_EQ(image.size(), 200u);

    const ProcessResult set = run_in(given.path(), {"--answers", "-"}, joined(answers.lines));
    ASSERT_EQ(set.exit_status, 0) << set.err;
    EXPECT_EQ(given.read("tovix.ini"), image);

    const ProcessResult show = run_in(asked.path(), {"--show"}, "");
    ASSERT_EQ(show.exit_status, 0);
    EXPECT_EQ(show.err, "");
    ASSERT_EQ(run_in(shown.path(), {"--answers", "-"}, show.out).exit_status, 0);
    EXPECT_EQ(shown.read("tovix.ini"), image);

    const ProcessResult edit = run_in(asked.path(), {"--edit"}, take_every_answer(image));
    ASSERT_EQ(edit.exit_status, 0) << edit.out;
    EXPECT_EQ(asked.read("tovix.ini"), image);
  }
}

}  // namespace
