#include "setup/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/process/write_all.h"
#include "version.h"

namespace {

// Plain ASCII, so it reads the same on any terminal and in any file.
constexpr std::string_view HELP_TEXT =
    "usage: tovix-setup [--] [ARGUMENT...]\n"
    "       tovix-setup --help | --version\n"
    "\n"
    "Asks the setup questions of the catalogue editor and, when the last one is\n"
    "answered yes, writes the answers to tovix.ini in the current directory.\n"
    "Other arguments are ignored.\n"
    "\n"
    "Keys (the choice in capitals is the default: <y/No> means RET answers no):\n"
    "  Y N O E, RET     answer a yes/no or three-way question, one key\n"
    "  0-9 -, BackSpace up to three characters at a number question, then RET\n"
    "  ?                the table of functions, at a function-number question\n"
    "  a line, RET      a directory question (Ctrl-U erases it, Ctrl-D: no answer)\n"
    "  Ctrl-C           breaks the run off at a directory question (not saved)\n"
    "  Ctrl-Z           stops the programme; after fg the question comes again\n"
    "\n"
    "With keys piped in, \\r is RET and a directory question reads up to \\n; at\n"
    "the end of the input every question takes its default.\n"
    "Exit status: 0 when tovix.ini was saved, 255 otherwise.\n";

constexpr std::string_view VERSION_LINE_START = "tovix-setup (tovix tools) ";

}  // namespace

SetupRequest read_command_line(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--help") return SetupRequest::SHOW_HELP;
    if (arg == "--version") return SetupRequest::SHOW_VERSION;
  }
  return SetupRequest::RUN_QUESTIONS;
}

int answer_request(SetupRequest request) {
  const std::string text = request == SetupRequest::SHOW_HELP
                               ? std::string(HELP_TEXT)
                               : std::string(VERSION_LINE_START) + TOVIX_VERSION + "\n";
  if (platform::write_all(STDOUT_FILENO, text)) return 0;
  std::string told = std::string("tovix-setup: standard output: ") + std::strerror(errno) + "\n";
  platform::write_all(STDERR_FILENO, told);
  return 255;
}
