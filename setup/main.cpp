#include <clocale>

#include "setup/command_line.h"
#include "setup/driver.h"
#include "setup/failure.h"

// The locale is taken once, here: the command line's text, the settings
// options' messages and the questions on a terminal are all in its encoding.
int main(int argc, char** argv) {
  set_memory_report();
  std::setlocale(LC_CTYPE, "");
  const SetupCommand command = parse_command_line(argc, argv);
  // The memory message as the run's other messages are written.
  set_memory_message(command.request != SetupRequest::RUN_QUESTIONS);
  switch (command.request) {
    case SetupRequest::RUN_QUESTIONS:
      return run_setup();
    case SetupRequest::SETTINGS:
      return run_settings_request(command.settings);
    case SetupRequest::REFUSED:
      return refuse_command_line(command.refusal);
    default:
      return answer_request(command.request);
  }
}
