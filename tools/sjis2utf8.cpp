// sjis2utf8: prints Shift-JIS text as the programs write it (a table file
// above all) as UTF-8, the PC-98 box characters lined up as on the screen.
//
//   sjis2utf8 [--width=narrow|wide] [--] [FILE...]
//   sjis2utf8 --help | --version
//
// Reads the files in turn, or standard input without one ("-" is standard
// input too), and writes standard output. After "--" every argument is a
// file; before it, an argument that starts with "-" and is no option of ours
// but names an existing file (a table such as "-29256.tbl") is read as that
// file. CR LF becomes LF. The width is the
// console's rule: narrow draws each two-column box character as two
// one-column glyphs and pads the ambiguous arrows; wide sends them as they
// are. Default: TOVIX_AMBIGUOUS_WIDTH (narrow or wide, in any case), else
// narrow. Exit status 0, 1 when a file could not be read, 2 for a wrong
// option.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/write_all.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/display.h"
#include "platform/text/sjis.h"
#include "version.h"

namespace {

using platform::sjis::AmbiguousWidth;

constexpr std::string_view USAGE = "Usage: sjis2utf8 [--width=narrow|wide] [--] [FILE...]\n";
constexpr std::string_view HELP =
    "Print Shift-JIS text (the table files of tqvtotal) as UTF-8, the box-drawing\n"
    "characters lined up as on the screen; standard input without FILE or for -.\n"
    "\n"
    "  --width=narrow  each box character as two one-column glyphs (the default)\n"
    "  --width=wide    the box characters as they are, for terminals that draw\n"
    "                  them two columns wide\n"
    "  --              every later argument is a file\n"
    "  --help          display this help and exit\n"
    "  --version       output version information and exit\n"
    "\n"
    "Exit status: 0, 1 when a file could not be read, 2 for an unknown option.\n"
    "Full documentation: man sjis2utf8\n";
constexpr std::string_view VERSION_LINE_START = "sjis2utf8 (tovix tools) ";

// A file name can hold control characters; a terminal shows them as "?".
void complain(const std::string& text) {
  std::string shown =
      isatty(STDERR_FILENO) == 1 ? platform::charset::mask_outside_text(text) : text;
  std::string line = "sjis2utf8: " + shown + "\n";
  platform::write_all(STDERR_FILENO, line);
}

// Converts one input from fd to standard output. False on a read error.
bool convert(int fd, AmbiguousWidth width) {
  platform::sjis::StreamDecoder decoder(width);
  bool held_cr = false;  // a CR at the end of one read, waiting to see an LF
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    std::string text;
    text.reserve(static_cast<size_t>(n) + 1);
    for (ssize_t i = 0; i < n; ++i) {
      char c = buffer[i];
      if (held_cr && c != '\n') text += '\r';
      held_cr = c == '\r';
      if (!held_cr) text += c;
    }
    // CR and LF cannot be the second byte of a character, so dropping a CR
    // here never splits one.
    if (!platform::write_all(STDOUT_FILENO, decoder.feed(text))) return true;
  }
  std::string tail = decoder.finish();
  if (held_cr) tail += '\r';
  platform::write_all(STDOUT_FILENO, tail);
  return true;
}

bool names_a_file(const char* name) {
  struct stat status {};
  return ::stat(name, &status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  AmbiguousWidth width = platform::display::width_setting().value_or(AmbiguousWidth::NARROW);
  std::vector<std::string> files;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options_done || arg == "-" || arg.empty() || arg[0] != '-') {
      files.emplace_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--width=narrow") {
      width = AmbiguousWidth::NARROW;
    } else if (arg == "--width=wide") {
      width = AmbiguousWidth::WIDE;
    } else if (arg == "--help") {
      platform::write_all(STDOUT_FILENO, std::string(USAGE) + std::string(HELP));
      return 0;
    } else if (arg == "--version") {
      platform::write_all(STDOUT_FILENO, std::string(VERSION_LINE_START) + TOVIX_VERSION + "\n");
      return 0;
    } else if (names_a_file(argv[i])) {
      files.emplace_back(arg);
    } else {
      complain("unknown option " + std::string(arg));
      platform::write_all(STDERR_FILENO, USAGE);
      return 2;
    }
  }
  if (files.empty()) files.emplace_back("-");
  int status = 0;
  for (const std::string& name : files) {
    int fd = name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY);
    if (fd < 0 || !convert(fd, width)) {
      complain((name == "-" ? std::string("standard input") : name) + ": " + std::strerror(errno));
      status = 1;
    }
    if (fd > STDIN_FILENO) close(fd);
  }
  return status;
}
