/*
 * Turns argv into one SetupCommand and carries out the requests that need no settings: help,
 * version and refusals. Parsing writes nothing; a bad command line comes back as a REFUSED command
 * holding its message, which the caller hands to refuse_command_line. Messages stay Shift-JIS
 * until that last step converts them to the locale's encoding. Help and version text goes out
 * through answer_request, whose return value, like that of refuse_command_line, is the exit
 * status.
 */
#include "setup/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/process/write_all.h"
#include "platform/terminal/console_out.h"
#include "platform/text/format.h"
#include "platform/text/sjis.h"
#include "setup/locale_text.h"
#include "setup/texts.h"
#include "version.h"

namespace {

// Plain ASCII, so it reads the same on any terminal and in any file.
constexpr std::string_view HELP_TEXT =
    "Usage: tovix-setup [--] [ARGUMENT...]\n"
    "       tovix-setup --edit\n"
    "       tovix-setup --show [--json] | --get NAME...\n"
    "       tovix-setup [--defaults] [--answers FILE|-] [--set NAME=VALUE...]\n"
    "       tovix-setup --help | --version\n"
    "Ask the setup questions of the catalogue editor and write tovix.ini.\n"
    "\n"
    "  --edit          ask the questions with the values of tovix.ini as defaults\n"
    "  --show          print every setting of tovix.ini as a NAME=VALUE line\n"
    "  --json          with --show: one JSON object instead\n"
    "  --get NAME...   print the value of each setting named, one a line\n"
    "  --set NAME=VALUE...  change just these settings of tovix.ini\n"
    "  --answers FILE  the same from NAME=VALUE lines (- for standard input)\n"
    "  --defaults      write the defaults (then --answers and --set, if given)\n"
    "  --help          display this help and exit\n"
    "  --version       output version information and exit\n"
    "  --              end of the options; the arguments after it are ignored\n"
    "\n"
    "Keys (the choice in capitals is the default: <y/No> means RET answers no):\n"
    "  Y, N, O, E, RET  answer a yes/no or three-way question\n"
    "  digits, RET      answer a number question (? shows the function table)\n"
    "  a line, RET      answer a directory question (Ctrl-U erases the line)\n"
    "  BackSpace        erase the last character of a number or a line\n"
    "  Ctrl-D           on an empty directory line: no answer\n"
    "  Up               back to the question before\n"
    "  other keys       dropped: Left and Right (never erasing), Down, ESC, Tab...\n"
    "  Ctrl-C           break the run off at a directory question (nothing saved)\n"
    "  Ctrl-Z           suspend the program (fg asks the question again)\n"
    "\n"
    "Exit status: 0 when tovix.ini was saved or shown, 255 otherwise.\n"
    "Full documentation: man tovix-setup\n";

// Ends in a space because answer_request puts TOVIX_VERSION straight after it.
constexpr std::string_view VERSION_LINE_START = "tovix-setup (tovix tools) ";

}  // namespace

namespace {

// The options as given, masked for a terminal on standard error.
SetupCommand refused(const char* format, const std::string& option, const std::string& other = {}) {
  // Masks the argument while it is still in the locale's encoding, then converts it, so that the
  // whole refusal is Shift-JIS like the format it goes into.
  auto shown = [](const std::string& text) {
    return platform::sjis::from_locale(platform::console_out::outside_text_for_stderr(text));
  };
  SetupCommand command;
  command.request = SetupRequest::REFUSED;
  command.refusal = platform::format(format, shown(option).c_str(), shown(other).c_str());
  return command;
}

}  // namespace

SetupCommand parse_command_line(int argc, const char* const* argv) {
  // A pass of its own, so that help or version wins even over a mistake before it: "--bogus
  // --help" shows the help. Of the two, the first given counts.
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
    // A lone "-" is skipped here too; as the file of --answers it never gets here, since that
    // branch steps i past it.
    if (arg.size() < 2 || arg[0] != '-') continue;  // no option: ignored
    // A repeat is refused even for --set: "--set A=1 --set B=2" fails, "--set A=1 B=2" is the
    // accepted form.
    for (const std::string& before : given) {
      if (before == arg) return refused(texts::OPTION_TWICE_FORMAT, arg);
    }
    given.push_back(arg);
    // Only "--" or the end of argv counts as no argument. Another option is taken as the value:
    // "--answers --set" reads from a file named "--set".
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
      // As --set comes only once, an empty list means that nothing usable followed it, as in
      // "--set --defaults".
      if (r.set.empty()) return refused(texts::MISSING_ARGUMENT_FORMAT, arg);
    } else {
      return refused(texts::UNKNOWN_OPTION_FORMAT, arg);
    }
  }
  if (given.empty()) return command;
  // Which options go together: each group alone.
  static const std::vector<std::vector<std::string>> groups = {
      {"--show", "--json"}, {"--get"}, {"--edit"}, {"--set", "--answers", "--defaults"}};
  // Every option accepted by the loop above must also stand in groups: the first one given picks
  // the group, and the pointer is dereferenced below without a null check.
  const std::vector<std::string>* group = nullptr;
  for (const auto& g : groups) {
    if (std::find(g.begin(), g.end(), given[0]) != g.end()) group = &g;
  }
  // For "--set A=1 --show" the group is that of --set, so the refusal names --set and --show.
  for (const std::string& option : given) {
    if (std::find(group->begin(), group->end(), option) == group->end()) {
      return refused(texts::OPTIONS_CONFLICT_FORMAT, given[0], option);
    }
  }
  // The group check lets a lone --json through, since it shares a group with --show.
  if (r.json && !r.show) return refused(texts::JSON_WITHOUT_SHOW_MESSAGE, "--json");
  command.request = SetupRequest::SETTINGS;
  return command;
}

// Any request but SHOW_HELP prints the version line, so callers must sort out the others first.
int answer_request(SetupRequest request) {
  const std::string text = request == SetupRequest::SHOW_HELP
                               ? std::string(HELP_TEXT)
                               : std::string(VERSION_LINE_START) + TOVIX_VERSION + "\n";
  if (platform::write_all(STDOUT_FILENO, text)) return 0;
  // Takes the reason from errno before the next write can change it.
  std::string told = std::string("tovix-setup: standard output: ") + std::strerror(errno) + "\n";
  platform::write_all(STDERR_FILENO, told);
  return 255;
}

int refuse_command_line(const std::string& message) {
  platform::write_all(STDERR_FILENO, locale_text::to_locale(message + texts::SEE_HELP_MESSAGE));
  return 255;
}
