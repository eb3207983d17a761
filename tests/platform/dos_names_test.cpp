#include "platform/files/dos_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

TEST(ResolveDosName, finds_a_name_without_regard_to_case) {
  test_support::TempDir dir;
  dir.write("BOOKS.TQV", "");
  dir.write("exact.tqv", "");
  dir.write("EXACT.TQV", "");
  dir.write("Twin.tqv", "");
  dir.write("TWIN.TQV", "");
  std::filesystem::create_directory(dir.file("DATA"));
  dir.write("DATA/OLD.TQV", "");
  std::string base = dir.path() + "/";
  struct Case {
    std::string typed;
    std::string found;
  } cases[] = {
      {"BOOKS.TQV", "BOOKS.TQV"}, {"books.tqv", "BOOKS.TQV"},       {"Books.Tqv", "BOOKS.TQV"},
      {"exact.tqv", "exact.tqv"},  // an exact name wins over the other case
      {"twin.tqv", "twin.tqv"},    // two candidates: none is taken
      {"none.tqv", "none.tqv"},   {"data/old.tqv", "DATA/OLD.TQV"},  // the directory on the way too
      {"books.tq", "books.tq"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(platform::resolve_dos_name(base + c.typed), base + c.found);
  }
}

// The listing read for the first name keeps answering; a name it cannot
// answer for (new since, or gone under the name it gives) is looked up in
// the directory as it is now.
TEST(ResolveDosName, a_changed_directory_is_read_again_only_for_a_name_the_listing_cannot_answer) {
  test_support::TempDir dir;
  const std::string base = dir.path() + "/";
  dir.write("FIRST.TQV", "");
  dir.write("KEPT.TQV", "");
  dir.write("MOVED.TQV", "");
  EXPECT_EQ(platform::resolve_dos_name(base + "first.tqv"), base + "FIRST.TQV");  // read here
  dir.write("LATE.TQV", "");
  std::filesystem::rename(dir.file("MOVED.TQV"), dir.file("Moved.Tqv"));
  struct Case {
    const char* typed;
    const char* found;
  } cases[] = {
      {"kept.tqv", "KEPT.TQV"},    // in the listing and there: no reading needed
      {"late.tqv", "LATE.TQV"},    // not in the listing: read again
      {"moved.tqv", "Moved.Tqv"},  // the listing's MOVED.TQV is gone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(platform::resolve_dos_name(base + c.typed), base + c.found);
  }
}

TEST(WildcardMatches, matches_as_dos_does) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.tqv", "books.tqv", true},
      {"*.tqv", "BOOKS.TQV", true},
      {"*.TQV", "books.tqv", true},
      {"*.tqv", "books.tqv2", false},
      {"*.tqv", ".tqv", true},
      {"b?oks.tqv", "books.tqv", true},
      {"b?oks.tqv", "boks.tqv", false},
      {"?", "", false},
      {"*", "", true},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"a*b", "ab", true},
      {"*a*a", "aaa", true},
      {"?.tqv", "\xe6\x9c\xac.tqv", true},  // 本.tqv: one character, three bytes
      {"??.tqv", "\xe6\x9c\xac.tqv", false},
      {"[ab]*.tqv", "[ab]x.tqv", true},  // brackets are plain characters
      {"[ab]*.tqv", "a.tqv", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pattern << " ~ " << c.name);
    EXPECT_EQ(platform::wildcard_matches(c.pattern, c.name), c.matches);
  }
}

TEST(ExpandWildcards, replaces_patterns_by_the_sorted_regular_files) {
  test_support::TempDir dir;
  for (const char* name : {"b.tqv", "a.tqv", "C.TQV", ".hidden.tqv", "notes.txt"})
    dir.write(name, "");
  std::filesystem::create_directory(dir.file("folder.tqv"));
  std::string base = dir.path() + "/";
  std::vector<std::string> expanded = platform::expand_wildcards(
      {"first", base + "*.tqv", base + "*.zzz", base + "?otes.txt", "last"});
  std::vector<std::string> expected = {"first",        base + "C.TQV", base + "a.tqv",
                                       base + "b.tqv", base + "*.zzz", base + "notes.txt",
                                       "last"};
  EXPECT_EQ(expanded, expected);
}

TEST(ExpandWildcards, leaves_a_pattern_in_a_missing_directory_as_typed) {
  EXPECT_EQ(platform::expand_wildcards({"/no/such/dir/*.tqv"}),
            std::vector<std::string>{"/no/such/dir/*.tqv"});
}

}  // namespace
