// make_catalogue, installed as tqvmake: writes catalogue files (.tqv) as the
// catalogue editor does, from a text list of books or from seeded random
// books, for a try of tqvtotal, tests, examples and benchmarks. Run it with
// --help for its usage; it names itself as it was called.
#include <iconv.h>

// GCC 12 reports a false -Wrestrict inside std::string assignment at -O3.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/files/little_endian.h"
#include "version.h"

namespace {

// The usage, with NAME for the name the program was called by.
constexpr char USAGE[] = R"(Usage: NAME [OPTION]... LIST OUTPUT
       NAME [OPTION]... --random N OUTPUT
       NAME --help | --version
Write the catalogue file OUTPUT from LIST, a UTF-8 text file of one book a
line (price|date|title|author|publisher|series|isbn|shelf|note), or of N
random books.

  --random N      write N random books (0 to 65535) instead of reading LIST
  --seed S        the seed of the random books (default 1)
  --years A-B     random dates in the years A to B (default 1990-2024)
  --undated P     the percentage of random books without a date (default 5)
  --no-price P    the percentage of random books without a price (default 5)
  --count N       write N as the header's record count (0 to 65535)
  --lf            LF line ends instead of CR LF
  --help          display this help and exit
  --version       output version information and exit

Exit status: 0 when the file is written, 1 on an error, 2 for bad arguments.
Full documentation: man tqvmake
)";

// Written without its terminating zero: MAGIC_SIZE counts the 17 characters alone, so the two must
// change together.
constexpr char MAGIC[] = "Tessaquilvaran1.3";
constexpr std::size_t MAGIC_SIZE = 17;
// Counted in converted bytes, not characters: 31 two-byte characters and one single-byte character
// fill a field.
constexpr std::size_t TEXT_LIMIT = 63;
constexpr int FIELDS = 9;
// The order is that of the columns in a LIST line, because read_list stores column f in fields[f].
// Moving a name here changes the input format; a new one needs FIELDS raised too.
enum Field { PRICE, DATE, TITLE, AUTHOR, PUBLISHER, SERIES, ISBN, SHELF, NOTE };

// By the time a book is written, "-1" stands for no price and "0" for no date. LIST has no column
// for pages, so books read from it keep "0".
struct Book {
  std::string fields[FIELDS];  // Shift-JIS text, price and date as written
  std::string pages = "0";
};

// A set random_count selects random books, and files then holds OUTPUT alone; otherwise it holds
// LIST, then OUTPUT.
struct Options {
  std::optional<long> random_count;
  unsigned long seed = 1;
  int first_year = 1990, last_year = 2024;
  int undated_percent = 5, no_price_percent = 5;
  std::optional<long> header_count;
  bool lf_only = false;
  std::vector<std::string> files;
};

// The name the program was called by (tqvmake installed, make_catalogue in
// the build tree).
std::string program_name = "make_catalogue";

std::string usage() {
  std::string text = USAGE;
  for (std::size_t at; (at = text.find("NAME")) != std::string::npos;)
    text.replace(at, 4, program_name);
  return text;
}

[[noreturn]] void die(const std::string& message) {
  std::cerr << program_name << ": " << message << "\n";
  std::exit(1);
}

// Gives nullopt when iconv stops, at a character without a code or at malformed UTF-8. Empty text
// converts to empty text.
std::optional<std::string> to_shift_jis(const std::string& utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) die("no UTF-8 to CP932 converter");
  // CP932 needs at most two bytes for a character, so this room cannot run out and a failure below
  // lies in the text. 猫 is three bytes of UTF-8: 10 bytes are set aside and 2 used.
  std::string result(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* out = result.data();
  std::size_t out_left = result.size();
  std::size_t done = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  if (done == static_cast<std::size_t>(-1)) return std::nullopt;
  // iconv lowers out_left by what it wrote; for 猫 it ends at 8, and 10 - 8 keeps the 2 real bytes.
  result.resize(result.size() - out_left);
  return result;
}

// Accepts text only if the whole of it is a decimal number from low to high; otherwise the run
// ends, with where (file and line, for a list) before the message.
long parse_number(const std::string& text, long low, long high, const char* what,
                  const std::string& where = "") {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an older error would otherwise count
  // against a good number.
  errno = 0;
  long value = std::strtol(text.c_str(), &end, 10);
  // The test for empty text is needed: strtol reads "" as 0 and leaves end at the terminator, as
  // after a good number. In "12x" end stops at the x.
  if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
    die(where + "bad " + what + ": '" + text + "'");
  }
  return value;
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // Takes the argument after the option and moves i past it, so the loop does not meet it again.
    // Call it once per option.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) die("missing value after " + argument);
      return argv[++i];
    };
    if (argument == "--random") {
      options.random_count = parse_number(value(), 0, 65535, "--random");
    } else if (argument == "--seed") {
      options.seed = static_cast<unsigned long>(parse_number(value(), 0, 0x7fffffff, "--seed"));
    } else if (argument == "--years") {
      std::string range = value();
      // The first dash divides the range: "1990-2024" gives 1990 and 2024. The first year is the
      // lower bound for the second, so "2000-1999" is refused, while "2000-2000" is one year.
      std::size_t dash = range.find('-');
      if (dash == std::string::npos) die("--years wants A-B");
      options.first_year =
          static_cast<int>(parse_number(range.substr(0, dash), 1, 9999, "--years"));
      options.last_year = static_cast<int>(
          parse_number(range.substr(dash + 1), options.first_year, 9999, "--years"));
    } else if (argument == "--undated") {
      options.undated_percent = static_cast<int>(parse_number(value(), 0, 100, "--undated"));
    } else if (argument == "--no-price") {
      options.no_price_percent = static_cast<int>(parse_number(value(), 0, 100, "--no-price"));
    } else if (argument == "--count") {
      options.header_count = parse_number(value(), 0, 65535, "--count");
    } else if (argument == "--lf") {
      options.lf_only = true;
    } else if (argument == "--help" || argument == "-h") {
      // Acts as soon as it is met: a bad option before it still ends the run, and later arguments
      // are not looked at.
      std::cout << usage();
      std::exit(0);
    } else if (argument == "--version") {
      std::cout << program_name << " (tovix tools) " << TOVIX_VERSION << "\n";
      // The size test below lets a lone "-" through as an ordinary file name.
      std::exit(0);
    } else if (argument.size() > 1 && argument[0] == '-') {
      die("unknown option " + argument);
    } else {
      options.files.push_back(argument);
    }
  }
  std::size_t wanted = options.random_count ? 1 : 2;
  if (options.files.size() != wanted) {
    std::cerr << usage();
    std::exit(2);
  }
  return options;
}

// Keeps empty fields, so columns hold their places: "100||猫" gives "100", "" and "猫". There is
// always at least one field, and no escape for a bar inside one.
std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = line.find('|', start);
    // Without another bar, the length is still larger than the line, and substr cuts it to the
    // rest.
    fields.push_back(line.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return fields;
}

std::vector<Book> read_list(const std::string& path) {
  std::ifstream list(path);
  if (!list) die("cannot read " + path + ": " + std::strerror(errno));
  std::vector<Book> books;
  std::string line;
  // Skipped lines are counted too, so the number in a message is the line in the file.
  for (int number = 1; std::getline(list, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Split before converting: the byte of '|' can also be the second byte of a Shift-JIS
    // character, and splitting afterwards could cut one in two.
    std::vector<std::string> fields = split_fields(line);
    std::string where = path + ":" + std::to_string(number) + ": ";
    // Fewer than nine fields are accepted; the missing ones stay empty, and a missing price or
    // date gets its marker below.
    if (fields.size() > FIELDS) die(where + "more than 9 fields");
    Book book;
    for (std::size_t f = 0; f < fields.size(); ++f) {
      std::optional<std::string> text = to_shift_jis(fields[f]);
      if (!text) die(where + "text that Shift-JIS cannot hold");
      if (text->size() > TEXT_LIMIT) die(where + "a field longer than 63 bytes");
      book.fields[f] = *text;
    }
    // A reference, so the marker lands in the book. parse_number only checks here: its result is
    // dropped and the text is written as typed. A price of 0 is a price, unlike "-1".
    std::string& price = book.fields[PRICE];
    if (price.empty() || price == "-")
      price = "-1";
    else
      parse_number(price, 0, 65534, "price", where);
    std::string& date = book.fields[DATE];
    if (date.empty())
      date = "0";
    else
      parse_number(date, 0, 99999999, "date", where);
    books.push_back(book);
  }
  return books;
}

// Words for random books, in UTF-8; converted once.
const char* const TITLE_WORDS[] = {"猫",   "春",   "夏の庭", "海辺", "物語", "入門", "星",
                                   "旅",   "図鑑", "歴史",   "料理", "風",   "森",   "時計",
                                   "東京", "日記", "数学",   "詩集", "夜",   "鉄道"};
const char* const AUTHORS[] = {"山田太郎", "佐藤花子", "鈴木一郎", "高橋明", "田中美紀",
                               "伊藤健",   "渡辺由美", "中村聡",   "小林誠", "加藤愛"};
const char* const PUBLISHERS[] = {"青空書房", "星文社", "みどり出版", "東西堂", "白樺書店", "港社"};
// Repeated empty strings set the odds: three of eight books get no shelf. These are plain ASCII
// and are used unconverted.
const char* const SHELVES[] = {"A-1", "A-2", "B-1", "B-3", "C-2", "", "", ""};
const char* const SERIES_NAMES[] = {"文庫", "新書", "選書", "全集", "", "", "", "", "", ""};
const char* const NOTES[] = {"初版", "サイン本", "帯付き", "古書店にて購入", "", "", ""};

// Every word must have a CP932 code, since the result is used without a test.
std::vector<std::string> converted(const char* const* words, std::size_t count) {
  std::vector<std::string> result;
  for (std::size_t i = 0; i < count; ++i) result.push_back(*to_shift_jis(words[i]));
  return result;
}

// Needs random_count set. All draws come from one generator, so adding, removing or moving a pick
// changes what follows for the same seed. The standard fixes mt19937's numbers but not the
// distribution's, so another C++ library may give other books.
std::vector<Book> random_books(const Options& options) {
  std::mt19937 random(static_cast<std::mt19937::result_type>(options.seed));
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  auto titles = converted(TITLE_WORDS, std::size(TITLE_WORDS));
  auto authors = converted(AUTHORS, std::size(AUTHORS));
  auto publishers = converted(PUBLISHERS, std::size(PUBLISHERS));
  auto series = converted(SERIES_NAMES, std::size(SERIES_NAMES));
  auto notes = converted(NOTES, std::size(NOTES));
  std::string joiner = *to_shift_jis("の");
  std::vector<Book> books(static_cast<std::size_t>(*options.random_count));
  for (Book& book : books) {
    // One to three words with の between them, such as 春の海辺; a word may come twice.
    int words = pick(1, 3);
    for (int w = 0; w < words; ++w) {
      if (w > 0) book.fields[TITLE] += joiner;
      book.fields[TITLE] +=
          titles[static_cast<std::size_t>(pick(0, static_cast<int>(titles.size()) - 1))];
    }
    book.fields[AUTHOR] =
        authors[static_cast<std::size_t>(pick(0, static_cast<int>(authors.size()) - 1))];
    book.fields[PUBLISHER] =
        publishers[static_cast<std::size_t>(pick(0, static_cast<int>(publishers.size()) - 1))];
    // About half the books get one: "978", nine digits and a fixed 0, 13 characters in all.
    if (pick(0, 1) == 0) {
      book.fields[ISBN] = "978";
      book.fields[ISBN].append(std::to_string(pick(100000000, 999999999))).push_back('0');
    }
    book.fields[SHELF] = SHELVES[pick(0, static_cast<int>(std::size(SHELVES)) - 1)];
    book.fields[SERIES] =
        series[static_cast<std::size_t>(pick(0, static_cast<int>(series.size()) - 1))];
    book.fields[NOTE] =
        notes[static_cast<std::size_t>(pick(0, static_cast<int>(notes.size()) - 1))];
    book.pages = std::to_string(pick(48, 640));
    // A draw from 1 to 100 makes 0 percent never and 100 percent always. Prices are multiples of
    // ten from 100 to 5000.
    book.fields[PRICE] =
        pick(1, 100) <= options.no_price_percent ? "-1" : std::to_string(pick(10, 500) * 10);
    if (pick(1, 100) <= options.undated_percent) {
      book.fields[DATE] = "0";
    } else {
      // Year, month and day as one number: 2003, 7 and 15 give 20030715. Stopping at day 28 keeps
      // the date valid in every month.
      int date =
          pick(options.first_year, options.last_year) * 10000 + pick(1, 12) * 100 + pick(1, 28);
      book.fields[DATE] = std::to_string(date);
    }
  }
  return books;
}

void write_catalogue(const std::string& path, const std::vector<Book>& books,
                     const Options& options) {
  // Tests the real number of books, even when --count sets another for the header.
  if (books.size() > 65535) die("more than 65535 books");
  long count = options.header_count.value_or(static_cast<long>(books.size()));
  std::string bytes(MAGIC, MAGIC_SIZE);
  // Both sources of the count are at most 65535 by now, so the cast loses nothing.
  platform::append_u16_le(bytes, static_cast<uint16_t>(count));
  const char* line_end = options.lf_only ? "\n" : "\r\n";
  long number = 0;
  for (const Book& book : books) {
    // A record is these 19 lines in this order, numbered from 1. Empty ones are written too, since
    // a reader can tell fields apart only by position; a dropped entry would shift those after it.
    const std::string lines[19] = {std::to_string(++number),
                                   book.fields[TITLE],
                                   book.fields[AUTHOR],
                                   book.fields[PUBLISHER],
                                   book.fields[SERIES],
                                   "",
                                   "1",
                                   book.fields[PRICE],
                                   "0",
                                   book.fields[ISBN],
                                   book.fields[SHELF],
                                   book.pages,
                                   book.fields[DATE],
                                   "0",
                                   book.fields[NOTE],
                                   "",
                                   "",
                                   "",
                                   ""};
    for (const std::string& line : lines) bytes.append(line).append(line_end);
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the test comes after it and catches a failed open, write or
  // flush alike.
  file.close();
  if (!file) die("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 0) {
    const std::string called = argv[0];
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name. This precedes parse_options, whose messages use the name.
    program_name = called.substr(called.find_last_of('/') + 1);
  }
  // A file-size limit fails the write, which is told, rather than killing.
  std::signal(SIGXFSZ, SIG_IGN);
  Options options = parse_options(argc, argv);
  // The books are complete before the output is opened, so a fault in the list leaves an existing
  // OUTPUT as it was.
  std::vector<Book> books =
      options.random_count ? random_books(options) : read_list(options.files[0]);
  write_catalogue(options.files.back(), books, options);
  return 0;
}
