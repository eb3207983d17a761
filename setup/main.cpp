/*
 * Parses the command line once and hands the request to one handler, whose return value becomes
 * the exit status.
 */
#include "setup/command_line.h"
#include "setup/driver.h"

int main(int argc, char** argv) {
  set_memory_report();
  const SetupCommand command = parse_command_line(argc, argv);
  switch (command.request) {
    case SetupRequest::RUN_QUESTIONS:
      return run_setup();
    case SetupRequest::SETTINGS:
      return run_settings_request(command.settings);
    case SetupRequest::REFUSED:
      return refuse_command_line(command.refusal);
    // SHOW_HELP and SHOW_VERSION land here.
    default:
      return answer_request(command.request);
  }
}
