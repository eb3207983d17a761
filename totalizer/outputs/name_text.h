// The names typed on the command line as the data modes show them: valid
// UTF-8, whatever the locale and whatever the bytes.
#ifndef TOTALIZER_OUTPUTS_NAME_TEXT_H_
#define TOTALIZER_OUTPUTS_NAME_TEXT_H_

#include <string>
#include <string_view>

// bytes as valid UTF-8: every well-formed UTF-8 sequence kept, every byte
// that does not begin one (a stray continuation byte, a lead byte without
// its continuation, an overlong form, a surrogate, a code above U+10FFFF)
// replaced by U+FFFD, one for each such byte.
std::string valid_utf8(std::string_view bytes);

// A name as typed on the command line, in the locale's encoding, as UTF-8,
// each byte that is no character of that encoding as U+FFFD: in a UTF-8
// locale (and in C/POSIX, taken as UTF-8) valid_utf8(name); in a Shift-JIS
// locale platform::sjis::plain_utf8(name); in any other locale converted from its
// character set by iconv.
// REQUIRES: setlocale(LC_CTYPE, "") has run.
std::string name_as_utf8(std::string_view name);

#endif  // TOTALIZER_OUTPUTS_NAME_TEXT_H_
