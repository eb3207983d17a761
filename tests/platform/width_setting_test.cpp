/*
 * Runs width_setting over a table of values for TOVIX_AMBIGUOUS_WIDTH and captures standard error
 * around the whole table, so that the warnings of all calls are counted together.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/terminal/display.h"

namespace platform::display {
namespace {

using W = sjis::AmbiguousWidth;

// Everything written to standard error while `run` runs.
template <typename Run>
std::string stderr_of(Run run) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  int saved = dup(STDERR_FILENO);
  dup2(fds[1], STDERR_FILENO);
  close(fds[1]);
  run();
  // This replaces the last write end of the pipe; while one stayed open, the loop below would wait
  // for ever instead of reaching end of file. Reading starts only after run, so its output has to
  // fit in the pipe's buffer.
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  return text;
}

TEST(WidthSetting, takes_narrow_and_wide_in_any_case_and_warns_once_about_other_values) {
  struct Case {
    const char* value;  // nullptr: unset
    std::optional<W> width;
  };
  const Case cases[] = {
      {nullptr, std::nullopt}, {"", std::nullopt},    {"narrow", W::NARROW},
      {"Narrow", W::NARROW},   {"NARROW", W::NARROW}, {"wide", W::WIDE},
      {"WIDE", W::WIDE},       {"Wide", W::WIDE},     {"double", std::nullopt},
      {" wide", std::nullopt}, {"2", std::nullopt},
  };
  std::string warnings = stderr_of([&] {
    for (const Case& c : cases) {
      if (c.value == nullptr) {
        unsetenv("TOVIX_AMBIGUOUS_WIDTH");
      } else {
        setenv("TOVIX_AMBIGUOUS_WIDTH", c.value, 1);
      }
      EXPECT_EQ(width_setting(), c.width) << (c.value ? c.value : "(unset)");
      // The repeated call must give the same answer and no second warning: three bad values, asked
      // twice each, leave one line.
      EXPECT_EQ(width_setting(), c.width) << (c.value ? c.value : "(unset)");
    }
  });
  unsetenv("TOVIX_AMBIGUOUS_WIDTH");
  // One line, about the first value that is neither.
  EXPECT_EQ(warnings, "TOVIX_AMBIGUOUS_WIDTH=double: neither narrow nor wide; not used\n");
}

}  // namespace
}  // namespace platform::display
