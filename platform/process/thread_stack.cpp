/*
 * Caps the stack size new threads get by default, through the process-wide thread attributes.
 */
#include "platform/process/thread_stack.h"

#include <pthread.h>

namespace platform {

bool limit_thread_stacks(std::size_t most) {
  pthread_attr_t attributes;
  if (::pthread_getattr_default_np(&attributes) != 0) return false;
  std::size_t size = 0;
  bool done = ::pthread_attr_getstacksize(&attributes, &size) == 0;
  // With most at 1 MiB, 8 MiB becomes 1 MiB and 512 KiB stays.
  if (done && size > most) {
    done = ::pthread_attr_setstacksize(&attributes, most) == 0 &&
           ::pthread_setattr_default_np(&attributes) == 0;
  }
  ::pthread_attr_destroy(&attributes);
  return done;
}

}  // namespace platform
