// Text for the JSON form of the tally: names turned into valid UTF-8, and
// strings written as RFC 8259 JSON string literals.
#ifndef TOTALIZER_OUTPUTS_JSON_TEXT_H_
#define TOTALIZER_OUTPUTS_JSON_TEXT_H_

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

// The JSON string literal of UTF-8 text, quotes included: '"' and '\' are
// escaped with a backslash, the control characters U+0000 to U+001F as \b,
// \t, \n, \f, \r or \u00XX, and DEL and the C1 controls (U+007F to
// U+009F) as \u00XX too, so that no name can drive a terminal that shows
// the text; everything else is written as it is.
// REQUIRES: text is valid UTF-8 (see valid_utf8).
std::string json_string(std::string_view text);

#endif  // TOTALIZER_OUTPUTS_JSON_TEXT_H_
