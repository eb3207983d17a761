#include "setup/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/process/write_all.h"
#include "platform/text/format.h"
#include "platform/text/sjis.h"
#include "setup/locale_text.h"
#include "setup/texts.h"
#include "version.h"

namespace {

// Plain ASCII, so it reads the same on any terminal and in any file.
constexpr std::string_view HELP_TEXT =
    "usage: tovix-setup [--] [ARGUMENT...]\n"
    "       tovix-setup --edit\n"
    "       tovix-setup --show [--json] | --get NAME...\n"
    "       tovix-setup [--defaults] [--answers FILE|-] [--set NAME=VALUE...]\n"
    "       tovix-setup --help | --version\n"
    "\n"
    "Asks the setup questions of the catalogue editor and, when the last one is\n"
    "answered yes, writes the answers to tovix.ini in the current directory.\n"
    "Other arguments are ignored.\n"
    "\n"
    "  --edit           the questions with the values of tovix.ini as defaults\n"
    "  --show           every setting of tovix.ini as NAME=VALUE lines, each after\n"
    "                   its question as a # comment (--json: one JSON object)\n"
    "  --get NAME...    the value of each setting named, one a line, in that order\n"
    "  --set NAME=VALUE...  change just these settings of tovix.ini\n"
    "  --answers FILE   the same from NAME=VALUE lines (as --show prints them;\n"
    "                   blank lines and # comments are skipped; - standard input)\n"
    "  --defaults       write the defaults (with --answers/--set: then these)\n"
    "Names and values: circle_name_input normal|extra|no-use; category_input,\n"
    "author_input, search_from_top, copy_event, auto_date, fep_control,\n"
    "case_sensitive_search, use_ems, use_temp_files, simple_screen yes|no;\n"
    "ems_pages -99..999; temp_dir, data_dir the directory (79 bytes of Shift-JIS);\n"
    "f6 f7 f8 f9 f10 the function number 1..17. Every value is checked first: one\n"
    "refused leaves tovix.ini untouched. Text is in the locale's encoding.\n"
    "\n"
    "Keys (the choice in capitals is the default: <y/No> means RET answers no):\n"
    "  Y N O E, RET     answer a yes/no or three-way question, one key\n"
    "  0-9 -, BackSpace up to three characters at a number question, then RET\n"
    "  ?                the table of functions, at a function-number question\n"
    "  a line, RET      a directory question (Ctrl-U erases it, Ctrl-D: no answer)\n"
    "  Up (cursor key)  back to the question before, its answer offered again\n"
    "  Ctrl-C           breaks the run off at a directory question (not saved)\n"
    "  Ctrl-Z           stops the program; after fg the question comes again\n"
    "Other cursor keys are dropped.\n"
    "\n"
    "With keys piped in, \\r is RET and a directory question reads up to \\n; at\n"
    "the end of the input every question takes its default.\n"
    "Examples:\n"
    "  tovix-setup --show > mine.txt        keep the settings\n"
    "  tovix-setup --answers mine.txt       ... and put them back later\n"
    "  tovix-setup --set ems_pages=16 use_ems=yes\n"
    "Exit status: 0 when tovix.ini was saved (or shown), 255 otherwise.\n";

constexpr std::string_view VERSION_LINE_START = "tovix-setup (tovix tools) ";

}  // namespace

namespace {

SetupCommand refused(const char* format, const std::string& option, const std::string& other = {}) {
  SetupCommand command;
  command.request = SetupRequest::REFUSED;
  command.refusal = platform::format(format, platform::sjis::from_locale(option).c_str(),
                                     platform::sjis::from_locale(other).c_str());
  return command;
}

}  // namespace

SetupCommand parse_command_line(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--help") return {SetupRequest::SHOW_HELP, {}, {}};
    if (arg == "--version") return {SetupRequest::SHOW_VERSION, {}, {}};
  }
  SetupCommand command;
  SettingsRequest& r = command.settings;
  std::vector<std::string> given;  // the settings options, in order
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    if (arg.size() < 2 || arg[0] != '-') continue;  // no option: ignored
    for (const std::string& before : given) {
      if (before == arg) return refused(texts::OPTION_TWICE_FORMAT, arg);
    }
    given.push_back(arg);
    const bool has_next = i + 1 < argc && std::string_view(argv[i + 1]) != "--";
    if (arg == "--show") {
      r.show = true;
    } else if (arg == "--json") {
      r.json = true;
    } else if (arg == "--defaults") {
      r.defaults = true;
    } else if (arg == "--edit") {
      r.edit = true;
    } else if (arg == "--answers") {
      if (!has_next) return refused(texts::MISSING_ARGUMENT_FORMAT, arg);
      r.answers = argv[++i];
    } else if (arg == "--get") {
      // The first name whatever it is, then the arguments up to the next
      // one beginning with "-".
      if (!has_next) return refused(texts::MISSING_ARGUMENT_FORMAT, arg);
      r.get.emplace_back(argv[++i]);
      while (i + 1 < argc && argv[i + 1][0] != '-') r.get.emplace_back(argv[++i]);
    } else if (arg == "--set") {
      while (i + 1 < argc && argv[i + 1][0] != '-') r.set.emplace_back(argv[++i]);
      if (r.set.empty()) return refused(texts::MISSING_ARGUMENT_FORMAT, arg);
    } else {
      return refused(texts::UNKNOWN_OPTION_FORMAT, arg);
    }
  }
  if (given.empty()) return command;
  // Which options go together: each group alone.
  static const std::vector<std::vector<std::string>> groups = {
      {"--show", "--json"}, {"--get"}, {"--edit"}, {"--set", "--answers", "--defaults"}};
  const std::vector<std::string>* group = nullptr;
  for (const auto& g : groups) {
    if (std::find(g.begin(), g.end(), given[0]) != g.end()) group = &g;
  }
  for (const std::string& option : given) {
    if (std::find(group->begin(), group->end(), option) == group->end()) {
      return refused(texts::OPTIONS_CONFLICT_FORMAT, given[0], option);
    }
  }
  if (r.json && !r.show) return refused(texts::JSON_WITHOUT_SHOW_MESSAGE, "--json");
  command.request = SetupRequest::SETTINGS;
  return command;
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

int refuse_command_line(const std::string& message) {
  platform::write_all(STDERR_FILENO, locale_text::to_locale(message + texts::SEE_HELP_MESSAGE));
  return 255;
}
