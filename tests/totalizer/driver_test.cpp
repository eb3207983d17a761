// The loading phase of tqvtotal as a whole program: its output, messages and
// exit statuses. The program runs with standard input from /dev/null, so
// the browser ends at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "loading_texts.h"
#include "support/catalogue_file.h"
#include "support/process.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"
#include "totalizer/failure.h"
#include "totalizer/loading/load_catalogues.h"

namespace {

using test_support::record;

using loading_texts::LOADING;
using loading_texts::NO_FILE;
using loading_texts::NO_MEMORY;
using loading_texts::TITLE;
using loading_texts::USAGE;
using loading_texts::WRONG_REVISION;

// The folder becomes the working directory, so relative names in args, and any table the run
// writes, resolve inside dir. Both vectors are taken by value and moved into the options, so
// callers can pass braced lists.
test_support::ProcessResult run_in(const test_support::TempDir& dir, std::vector<std::string> args,
                                   std::vector<std::string> env = {}) {
  test_support::ProcessOptions options;
  options.args = std::move(args);
  options.working_dir = dir.path();
  options.env = std::move(env);
  return test_support::run_process(TQVTOTAL_PATH, options);
}

// Builds the expected start of one file's line. The name is padded on the right to 13 columns, so
// progress(0, "books.tqv") gives " 0 --- [books.tqv    ] --- "; a longer name widens the brackets.
// There is no line feed, because the count or an error follows on the same line.
std::string progress(int number, const std::string& shown) {
  // snprintf would cut a longer line silently and so spoil the expectation. The longest name
  // passed here is 300 characters plus ".tqv", which still fits.
  char line[512];
  std::snprintf(line, sizeof line, "%2d --- [%-13s] --- ", number, shown.c_str());
  return line;
}

// The count is right-aligned in five columns and the word stays singular: 3 gives "    3 record."
// and 0 gives "    0 record.".
std::string count_line(int count) {
  char line[32];
  std::snprintf(line, sizeof line, "%5d record.\n", count);
  return line;
}

// Returns only the record area. The header count is given separately to write_catalogue, which
// lets a test make the two disagree on purpose.
std::string records(int count, const char* price = "100", const char* date = "20240101") {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += record(price, date);
  return bytes;
}

// --- the driver's own procedures ---

TEST(AddDefaultExtension, adds_tqv_only_to_a_name_without_extension) {
  // A dot alone does not settle the result: "a.b", "ab." and ".a" stay as they are, while
  // "catalog.backup" and "books.TQVX" still gain the extension. A dot in a folder name, as in
  // "data.d/books", does not count as one.
  struct Case {
    const char* name;
    const char* result;
  } cases[] = {
      {"books", "books.tqv"},
      {"books.tqv", "books.tqv"},
      {"BOOKS.TQV", "BOOKS.TQV"},
      {"a.b", "a.b"},
      {"x.y.z", "x.y.z"},
      {"catalog.backup", "catalog.backup.tqv"},
      {"old.tqv2024", "old.tqv2024"},
      {"ab.", "ab."},
      {".a", ".a"},
      {"abc", "abc.tqv"},
      {"", ".tqv"},
      {"data.d/books", "data.d/books.tqv"},
      {"books.TQ", "books.TQ"},
      {"books.TQVX", "books.TQVX.tqv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The function changes its argument in place, so each case works on its own copy of the name.
    std::string name = c.name;
    add_default_extension(name, ".tqv");
    EXPECT_EQ(name, c.result);
  }
}

// --- whole runs ---

TEST(Loading, without_a_file_name_the_title_then_kind_2) {
  test_support::TempDir dir;
  auto result = run_in(dir, {});
  EXPECT_EQ(result.exit_status, 255);
  // Exact equality matters here: with no names, not even the LOADING text may follow the title.
  EXPECT_EQ(result.out, TITLE);
  EXPECT_EQ(result.err, NO_FILE + USAGE);
}

TEST(Loading, prints_one_progress_line_per_file_then_runs_the_display) {
  test_support::TempDir dir;
  test_support::write_catalogue(dir, "books.tqv", 3, records(3));
  test_support::write_catalogue(dir, "empty.tqv", 0, "");
  test_support::write_catalogue(dir, "a_rather_long_name.tqv", 2, records(2));
  // Mixes names with and without the extension and gives "books" twice. The repeat is loaded again
  // under its own number, 3, rather than being merged with number 0.
  auto result = run_in(dir, {"books", "empty.tqv", "a_rather_long_name", "books"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  std::string expected = TITLE + LOADING + progress(0, "books.tqv") + count_line(3) +
                         progress(1, "empty.tqv") + count_line(0) +
                         progress(2, "a_rather_long_name.tqv") + count_line(2) +
                         progress(3, "books.tqv") + count_line(3);
  // This must stop the test on failure. Once the prefix matches, the output is at least as long as
  // expected, so the substr in the last check cannot throw for a position past the end.
  ASSERT_EQ(result.out.substr(0, expected.size()), expected);
  // Spelled out literally, so that a mistake in progress or count_line cannot hide behind
  // expectations built from those same helpers.
  EXPECT_NE(result.out.find(" 0 --- [books.tqv    ] ---     3 record.\n"), std::string::npos);
  EXPECT_NE(result.out.find(" 2 --- [a_rather_long_name.tqv] --- "), std::string::npos)
      << "widened, not cut";
  // The display phase comes after the loading lines and ends the output.
  EXPECT_TRUE(result.out.ends_with("\x1b[>1l")) << result.out.substr(expected.size());
}

TEST(Loading, header_counts_of_32768_and_more_print_negative) {
  test_support::TempDir dir;
  // The header count has 16 bits and is shown as a signed number: 40000 - 65536 = -25536 and 65535
  // - 65536 = -1. The field is at least five columns wide, so -1 gets three spaces while -25536
  // widens it.
  struct Case {
    uint16_t count;
    const char* shown;
  } cases[] = {{26, "   26 record.\n"} /* a Ctrl-Z byte in the binary header */,
               {32767, "32767 record.\n"},
               {32768, "-32768 record.\n"},
               {40000, "-25536 record.\n"},
               {65535, "   -1 record.\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // Only two records follow whatever the header says, so the number shown has to come from the
    // header and not from counting records.
    test_support::write_catalogue(dir, "big.tqv", c.count, records(2));
    auto result = run_in(dir, {"big"});
    EXPECT_EQ(result.exit_status, 0);
    // The leading "] --- " ties the match to the start of the count field, so its padding is
    // checked as well as its digits.
    EXPECT_NE(result.out.find(std::string("] --- ") + c.shown), std::string::npos) << result.out;
  }
}

// Every way a catalogue cannot be had gives the same message, followed by
// the name and the reason.
TEST(Loading, a_file_that_cannot_be_had_ends_the_run_with_kind_2_and_the_reason) {
  test_support::TempDir dir;
  test_support::write_catalogue(dir, "good.tqv", 1, records(1));
  std::filesystem::create_directory(dir.file("folder.tqv"));
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
  // The timed_out check below would catch such a hang.
  ASSERT_EQ(::mkfifo(dir.file("pipe.tqv").c_str(), 0600), 0);
  // /dev/zero opens without error and never reaches an end, so it has to be refused by its file
  // type; reading it as a catalogue would not show the problem as an open failure.
  std::filesystem::create_symlink("/dev/zero", dir.file("zero.tqv"));
  // The link points to itself, so resolving it fails with the "Too many levels of symbolic links"
  // error.
  std::filesystem::create_symlink("loop.tqv", dir.file("loop.tqv"));
  const std::string too_long(300, 'n');  // beyond NAME_MAX
  struct Case {
    std::string name;
    const char* reason;
  } cases[] = {
      {"missing", "No such file or directory"}, {"folder", "Is a directory"},
      {"pipe.tqv", "Not a regular file"},  // and the open does not wait for a writer
      {"zero", "Not a regular file"},           {"good.tqv/inside", "Not a directory"},
      {"*.zzz", "No such file or directory"},   {"loop", "Too many levels of symbolic links"},
      {too_long, "File name too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = run_in(dir, {"good", c.name, "good"});
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_FALSE(result.timed_out);
    // Messages show the name after the default extension is applied, so the expectation passes it
    // through the same function: "missing" is reported as "missing.tqv". A pattern that matches
    // nothing is reported as the pattern itself.
    std::string shown = c.name;
    add_default_extension(shown, ".tqv");
    EXPECT_EQ(result.err, NO_FILE + shown + ": " + c.reason + "\n" + USAGE);
    EXPECT_TRUE(result.out.ends_with(count_line(1) + progress(1, shown))) << result.out;
  }
}

TEST(Loading, an_unreadable_file_ends_the_run_with_kind_2) {
  // Root reads any file whatever its mode: run as nobody where we are root.
  if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "root without setpriv";
  test_support::TempDir dir;
  // When the program runs as another user, that user must be able to enter the folder; otherwise
  // the refusal could come from the folder instead of from the file.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::string path = test_support::write_catalogue(dir, "secret.tqv", 1, records(1));
  ::chmod(path.c_str(), 0);
  test_support::ProcessOptions options;
  options.working_dir = dir.path();
  std::string program = TQVTOTAL_PATH;
  if (::geteuid() == 0) {
    // setpriv drops the user, the group and the supplementary groups, then executes tqvtotal in
    // its own place, so the exit status and messages checked below are those of tqvtotal.
    options.args = {"--reuid=65534", "--regid=65534", "--clear-groups", TQVTOTAL_PATH, "secret"};
    program = "/usr/bin/setpriv";
  } else {
    options.args = {"secret"};
  }
  auto result = test_support::run_process(program, options);
  EXPECT_EQ(result.exit_status, 255) << result.err;
  EXPECT_EQ(result.err, NO_FILE + "secret.tqv: Permission denied\n" + USAGE);
}

TEST(Loading, a_failed_opening_or_read_ends_the_run_with_kind_2_and_the_reason) {
  // The faults are injected into the calls on the catalogue alone.
  if (!test_support::strace_works())
    GTEST_SKIP() << "strace is not installed or may not trace here";
  test_support::TempDir dir;
  test_support::write_catalogue(dir, "books.tqv", 20, records(20));
  // Each fault is in strace's inject syntax, where when=N picks the Nth matching call. Failing the
  // second read lets the header through, so the count of 20 is already printed; a failed open
  // leaves only the progress line. out_end holds that difference.
  struct Case {
    const char* label;
    const char* fault;
    const char* reason;
    std::string out_end;
  } cases[] = {
      {"too many open files", "openat:error=EMFILE:when=1", "Too many open files",
       progress(0, "books.tqv")},
      {"an I/O error on opening", "openat:error=EIO:when=1", "Input/output error",
       progress(0, "books.tqv")},
      {"an I/O error reading the records", "read:error=EIO:when=2", "Input/output error",
       count_line(20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Takes the system call's name from the fault, "openat" from "openat:error=EMFILE:when=1", so
    // that strace traces the very call it has to tamper with.
    std::string call = std::string(c.fault).substr(0, std::string(c.fault).find(':'));
    test_support::ProcessOptions options;
    options.working_dir = dir.path();
    options.env = {"ASAN_OPTIONS=detect_leaks=0"};  // the leak checker cannot run under ptrace
    // -f follows threads and child processes too, -o keeps the trace out of the standard error
    // checked below, and -P limits tracing to the catalogue, so when=1 does not count opens of
    // libraries. The path is the name with its extension, as the program opens it.
    options.args = {"-f",          "-qq",
                    "-o",          "/dev/null",
                    "-P",          "books.tqv",
                    "-e",          "trace=" + call,
                    "-e",          std::string("inject=") + c.fault,
                    TQVTOTAL_PATH, "books"};
    auto result = test_support::run_process("/usr/bin/strace", options);
    EXPECT_EQ(result.exit_status, 255) << result.err;
    // (after a note of strace's own)
    EXPECT_TRUE(result.err.ends_with(NO_FILE + "books.tqv: " + c.reason + "\n" + USAGE))
        << result.err;
    EXPECT_TRUE(result.out.ends_with(c.out_end)) << result.out;
  }
}

TEST(Loading, a_file_without_the_whole_header_is_refused_with_kind_3) {
  test_support::TempDir dir;
  // A whole header is 19 bytes: 17 of magic and 2 of count. The cuts at 16, 17 and 18 bytes fall
  // just before, at and just after the end of the magic.
  const std::string header = test_support::catalogue_header(1);
  // Cases holding NUL bytes are built with explicit lengths, because a string made from a plain
  // literal would end at the first NUL.
  struct Case {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"one byte", "T"},
      {"16 bytes", header.substr(0, 16)},
      {"magic only", header.substr(0, 17)},
      {"magic and one count byte", header.substr(0, 18)},
      {"another revision", "Tessaquilvaran1.2\x01" + std::string(1, '\0') + record("1", "1")},
      {"a text file", "books\r\n"},
      {"binary", std::string("\x7f"
                             "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0",
                             18)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    dir.write("bad.tqv", c.bytes);
    auto result = run_in(dir, {"bad"});
    EXPECT_EQ(result.exit_status, 255);
    // Unlike the kind 2 failures, this message carries neither the file name nor a reason; only
    // the progress line on standard output tells which file it was.
    EXPECT_EQ(result.err, WRONG_REVISION + USAGE);
    EXPECT_TRUE(result.out.ends_with(progress(0, "bad.tqv"))) << result.out;
  }
}

TEST(Loading, names_are_found_without_regard_to_case_and_wildcards_expanded) {
  test_support::TempDir dir;
  test_support::write_catalogue(dir, "BOOKS.TQV", 1, records(1));
  test_support::write_catalogue(dir, "b2.tqv", 2, records(2));
  test_support::write_catalogue(dir, "a1.tqv", 3, records(3));
  // A name typed in full is shown as typed, "books.tqv", though the file is BOOKS.TQV; names found
  // by the wildcard are shown as they are on disk. Their order is by byte value, capitals first:
  // BOOKS.TQV, a1.tqv, b2.tqv, which differs from the order of creation.
  auto result = run_in(dir, {"books", "*.tqv"});
  EXPECT_EQ(result.exit_status, 0);
  std::string expected = TITLE + LOADING + progress(0, "books.tqv") + count_line(1) +
                         progress(1, "BOOKS.TQV") + count_line(1) + progress(2, "a1.tqv") +
                         count_line(3) + progress(3, "b2.tqv") + count_line(2);
  EXPECT_EQ(result.out.substr(0, expected.size()), expected);
}

TEST(Loading, a_name_in_a_utf8_locale_is_shown_in_shift_jis) {
  test_support::TempDir dir;
  test_support::write_catalogue(dir, "\xe6\x9c\xac.tqv", 1, records(1));  // 本.tqv
  auto result = run_in(dir, {"\xe6\x9c\xac"}, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // The three UTF-8 bytes of the character come out as the two bytes 96 7B. Padding counts bytes:
  // the converted name has six, so seven spaces follow it.
  EXPECT_NE(result.out.find(progress(0, "\x96\x7b.tqv")), std::string::npos) << result.out;
}

TEST(Loading, names_longer_than_49_characters_are_used_whole) {
  test_support::TempDir dir;
  // The lengths leave out the extension: 45 gives a name of 49 characters with ".tqv", and 251
  // gives 255, the longest file name Linux file systems usually allow.
  for (std::size_t length : {45u, 49u, 50u, 56u, 200u, 251u}) {
    SCOPED_TRACE(length);
    std::string base(length, 'n');
    test_support::write_catalogue(dir, base + ".tqv", 1, records(1));
    auto result = run_in(dir, {base});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_NE(result.out.find("[" + base + ".tqv] ---     1 record.\n"), std::string::npos);
  }
  std::string too_long(300, 'n');  // beyond NAME_MAX: it cannot be opened
  auto result = run_in(dir, {too_long});
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_EQ(result.err, NO_FILE + too_long + ".tqv: File name too long\n" + USAGE);
}

TEST(Loading, bad_bytes_in_the_records_never_stop_the_run) {
  test_support::TempDir dir;
  std::string garbage;
  // The values run through 0 to 250, so NUL, line feed and Ctrl-Z all occur. The largest product,
  // 199999 * 7919, still fits in a 32-bit int.
  for (int i = 0; i < 200000; ++i) garbage += static_cast<char>((i * 7919) % 251);
  // Header counts and contents disagree on purpose, for instance 32500 promised with three records
  // present. Each case must still end with status 0 and an empty standard error.
  struct Case {
    const char* label;
    uint16_t count;
    std::string records;
  } cases[] = {
      {"binary garbage", 32767, garbage},
      {"a 4 MB line without line feed", 100, std::string(4 << 20, 'x')},
      {"NUL bytes and invalid Shift-JIS", 3,
       std::string("\0\x81\n\xff\xfd\x80\n\x82", 8) + records(2)},
      {"header promises more than the file holds", 65000 / 2, records(3)},
      {"Ctrl-Z right after the header", 5, "\x1a" + records(5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test_support::write_catalogue(dir, "odd.tqv", c.count, c.records);
    auto result = run_in(dir, {"odd"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.err, "");
  }
}

// The grand totals reach the table file written by the p key: the books are
// the sum of the header counts, the yen the sum of the prices read.
TEST(Loading, grand_totals_add_header_counts_unsigned_and_prices_read) {
  test_support::TempDir dir;
  // The price -1 is absent from the expected yen, while 40000, which would be negative as a signed
  // 16-bit number, is counted in full.
  test_support::write_catalogue(
      dir, "a.tqv", 3,
      record("1000", "20240105") + record("-1", "20240106") + record("40000", "20230101"));
  // The header promises five books but only two records follow: all five enter the books total. Of
  // the prices, 65534 is counted and 65535 is not.
  test_support::write_catalogue(dir, "short.tqv", 5,
                                record("65534", "0") + record("65535", "20240101"));
  // The header's 40000 is added to the books, yet the price of 7 is not part of the expected yen
  // total.
  test_support::write_catalogue(dir, "negative.tqv", 40000, record("7", "20240101"));
  dir.write("keys", "p");
  test_support::ProcessOptions options;
  options.args = {"a", "short", "negative"};
  options.working_dir = dir.path();
  options.stdin_file = dir.file("keys");
  auto result = test_support::run_process(TQVTOTAL_PATH, options);
  ASSERT_EQ(result.exit_status, 0) << result.err;
  // The p key is pressed in the opening view, which shows the latest year, and the table file is
  // named after that year.
  std::string table = dir.read("2024.tbl");
  ASSERT_FALSE(table.empty()) << "the p key wrote no table";
  // The first numbers before 冊 and 円 are those of the grand-total box.
  auto number_before = [&](const std::string& unit) {
    // Works backwards from the unit: skips the spaces before it, then the digits, and starts just
    // after the character that precedes them. For "  40008 " before the unit, the part cut out is
    // "40008 ", and stol ignores the trailing space.
    std::size_t at = table.find(unit);
    std::size_t start =
        table.find_last_not_of("0123456789", table.find_last_not_of(' ', at - 1)) + 1;
    return std::stol(table.substr(start, at - start));
  };
  // The sum is 40008. Taken as signed, the last header would add -25536 and make the total
  // negative.
  EXPECT_EQ(number_before("\x8d\xfb"), 3 + 5 + 40000);         // 冊
  EXPECT_EQ(number_before("\x89\x7e"), 1000 + 40000 + 65534);  // 円
}

TEST(Loading, more_than_399_years_are_refused_before_the_display) {
  test_support::TempDir dir;
  // The two sides of the limit: 399 different years load and display, one more is refused.
  for (int years : {399, 400}) {
    SCOPED_TRACE(years);
    std::string bytes;
    // Each record falls on 1 January of its own year, written without leading zeros: year 1 gives
    // 10101 and year 400 gives 4000101.
    for (int year = 1; year <= years; ++year)
      bytes += record("1", std::to_string(year * 10000 + 101));
    test_support::write_catalogue(dir, "years.tqv", static_cast<uint16_t>(years), bytes);
    auto result = run_in(dir, {"years"});
    if (years == 399) {
      EXPECT_EQ(result.exit_status, 0);
    } else {
      EXPECT_EQ(result.exit_status, 255);
      // The reason names the file during which the limit was passed, in the same "name: reason"
      // form as the kind 2 failures but after a different message.
      EXPECT_EQ(result.err, NO_MEMORY + "years.tqv: more than 399 years\n" + USAGE);
      EXPECT_TRUE(result.out.ends_with(count_line(years)))
          << "no display sequence before the message";
    }
  }
}

TEST(Loading, thousands_of_arguments_with_one_file_open_at_a_time) {
  test_support::TempDir dir;
  test_support::write_catalogue(dir, "one.tqv", 1, records(1));
  test_support::ProcessOptions options;
  options.working_dir = dir.path();
  // The same name 20000 times is loaded 20000 times, numbered from 0, so the last progress line
  // carries 19999.
  options.args.assign(20000, "one");
  options.max_open_files = 8;  // a descriptor left open per file would run out
  auto result = test_support::run_process(TQVTOTAL_PATH, options);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_NE(result.out.find(progress(19999, "one.tqv") + count_line(1)), std::string::npos);
}

// Runs tqvtotal NAME on a terminal in an empty folder, expects it to fail
// with 255 after the usage line, and gives what the terminal received.
std::string failed_run_on_terminal(const std::string& name) {
  test_support::TempDir dir;
  test_support::PtyOptions options;
  options.program = TQVTOTAL_PATH;
  options.args = {name};
  options.working_dir = dir.path();
  options.env = {"LC_ALL=C.UTF-8"};
  // Only the output side is the terminal; the input is empty, so the program cannot wait for a
  // key.
  options.stdin_file = "/dev/null";
  test_support::PtySession session(options);
  // These checks are the non-fatal EXPECT kind because the function returns a string, and the
  // ASSERT macros work only in functions returning void.
  EXPECT_TRUE(session.started());
  EXPECT_TRUE(session.read_until("Usage : tqvtotal", 10000)) << session.output();
  auto status = session.wait_exit(10000);
  EXPECT_TRUE(status.has_value());
  // Reading an empty optional is undefined, so the status is examined only if the program ended in
  // time. It is a raw wait status, hence WEXITSTATUS.
  if (status.has_value()) {
    EXPECT_EQ(WEXITSTATUS(*status), 255);
  }
  return session.output();
}

TEST(Loading, on_a_terminal_the_message_continues_the_progress_line) {
  // The message follows "--- " on the same line, in whatever encoding the
  // terminal shows it; its "tqv" is ASCII in all of them.
  std::string output = failed_run_on_terminal("missing");
  EXPECT_NE(output.find("[missing.tqv  ] --- tqv"), std::string::npos) << output;
}

TEST(Loading, on_a_terminal_the_reason_line_shows_a_control_byte_of_the_name_as_a_question_mark) {
  // The name holds ESC [2J, the sequence that clears a terminal. Only the ESC byte is replaced;
  // the printable "[2J" stays, which leaves the name recognisable and the screen intact.
  std::string output = failed_run_on_terminal("mi\x1b[2Jss");
  EXPECT_NE(output.find("mi?[2Jss.tqv: No such file or directory"), std::string::npos) << output;
}

}  // namespace
