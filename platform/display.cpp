// Placeholder until the real module lands.
#include "platform/display.h"

namespace platform::display {
Screen& screen() {
  static Screen model;
  return model;
}
void begin() {}
bool active() { return false; }
sjis::AmbiguousWidth width() { return sjis::AmbiguousWidth::narrow; }
void present() {}
void invalidate() {}
void end() {}
}  // namespace platform::display
