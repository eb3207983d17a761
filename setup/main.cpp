#include "setup/command_line.h"
#include "setup/driver.h"

int main(int argc, char** argv) {
  set_memory_report();
  SetupRequest request = read_command_line(argc, argv);
  if (request != SetupRequest::RUN_QUESTIONS) return answer_request(request);
  return run_setup();
}
