/*
 * Holds a single path pointer, so registering another replaces it, and removal leaves the pointer
 * registered.
 */
#include "platform/process/exit_cleanup.h"

#include <unistd.h>

namespace platform::exit_cleanup {
namespace {

const char* volatile temp_file = nullptr;

}  // namespace

void set_temp_file(const char* path) { temp_file = path; }

void remove_temp_file() {
  if (const char* temp = temp_file) unlink(temp);
}

}  // namespace platform::exit_cleanup
