// printf-style formatting into a string, for the console library's
// formatted output and the programs' formatted lines.
#ifndef PLATFORM_FORMAT_H_
#define PLATFORM_FORMAT_H_

#include <cstdarg>
#include <string>

namespace platform {

// The bytes printf would write for format and args, whatever their length;
// empty when the format is bad. args is used up, as by vprintf.
std::string vformat(const char* format, va_list args);

std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform

#endif  // PLATFORM_FORMAT_H_
