// Text for the JSON form of the tally: strings written as RFC 8259 JSON
// string literals.
#ifndef TOTALIZER_OUTPUTS_JSON_TEXT_H_
#define TOTALIZER_OUTPUTS_JSON_TEXT_H_

#include <string>
#include <string_view>

// The JSON string literal of UTF-8 text, quotes included: '"' and '\' are
// escaped with a backslash, the control characters U+0000 to U+001F as \b,
// \t, \n, \f, \r or \u00XX, and DEL and the C1 controls (U+007F to
// U+009F) as \u00XX too, so that no name can drive a terminal that shows
// the text; everything else is written as it is.
// REQUIRES: text is valid UTF-8 (see valid_utf8 of name_text.h).
std::string json_string(std::string_view text);

#endif  // TOTALIZER_OUTPUTS_JSON_TEXT_H_
