/*
 * Checks platform::CatalogueFile on real files in a temporary directory: which paths open, and how
 * reads treat bytes. The second test takes one open file from binary to text reading with seek, so
 * each expected line depends on the calls before it.
 */
#include "platform/files/catalogue_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace {

TEST(CatalogueFile, opens_regular_files_only) {
  test_support::TempDir dir;
  dir.write("books.tqv", "Tessa");
  std::filesystem::create_directory(dir.file("folder.tqv"));
  ASSERT_EQ(::mkfifo(dir.file("pipe.tqv").c_str(), 0600), 0);
  struct Case {
    const char* name;
    platform::Status::Kind kind;
  } cases[] = {
      {"books.tqv", platform::Status::Kind::OK},
      {"missing.tqv", platform::Status::Kind::NOT_FOUND},
      {"folder.tqv", platform::Status::Kind::NOT_A_FILE},
      {"pipe.tqv", platform::Status::Kind::NOT_A_FILE},  // and the open does not wait for a writer
      {"books.tqv/x", platform::Status::Kind::NOT_FOUND},
  };
  // One object serves all the cases, so the failures after books.tqv also show that the earlier
  // file no longer counts as open.
  platform::CatalogueFile file;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::Status status = file.open(dir.file(c.name));
    EXPECT_EQ(status.kind(), c.kind);
    EXPECT_EQ(file.is_open(), c.kind == platform::Status::Kind::OK);
    if (c.kind != platform::Status::Kind::OK) {
      EXPECT_NE(status.message().find(c.name), std::string::npos);
    }
  }
}

TEST(CatalogueFile, reads_a_binary_header_then_text_from_an_offset) {
  test_support::TempDir dir;
  dir.write("c.tqv", std::string("HEAD\x1a\r\n", 7) + "one\r\ntwo\r\n\x1aignored\n");
  platform::CatalogueFile file;
  ASSERT_TRUE(file.open(dir.file("c.tqv")).ok());
  char header[7];
  ASSERT_EQ(file.read_binary(header, 7), 7u);  // binary: Ctrl-Z and CR are bytes like any other
  EXPECT_EQ(std::string(header, 7), std::string("HEAD\x1a\r\n", 7));
  ASSERT_TRUE(file.seek(7));
  char line[80];
  // "one\r\n" is five bytes on disk but four here, as CR LF comes back as one line feed.
  EXPECT_EQ(file.read_line(line, 80), 4);
  EXPECT_STREQ(line, "one\n");
  EXPECT_EQ(file.read_line(line, 80), 4);
  // Ctrl-Z ends the text, hence 0 although "ignored\n" follows it.
  EXPECT_EQ(file.read_line(line, 80), 0);
  ASSERT_TRUE(file.seek(0));  // a new position reads again past the old Ctrl-Z
  // The header's own Ctrl-Z stops this line after four bytes, with no line feed.
  EXPECT_EQ(file.read_line(line, 80), 4);
  EXPECT_STREQ(line, "HEAD");
  EXPECT_FALSE(file.failed());
}

}  // namespace
