// Text between the setup program's Shift-JIS and the locale's encoding,
// for what the settings options read and print: arguments, answer files,
// the settings shown. The C/POSIX locale is taken as UTF-8.
#ifndef SETUP_LOCALE_TEXT_H_
#define SETUP_LOCALE_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace locale_text {

// Shift-JIS in the locale's encoding: the bytes themselves in a Shift-JIS
// locale, UTF-8 in a UTF-8 (or C/POSIX) one, else converted ("?" for a
// character the set lacks). REQUIRES: setlocale(LC_CTYPE, "") has run.
std::string to_locale(std::string_view sjis);

// Text in the locale's encoding as Shift-JIS; nullopt when it holds a byte
// that starts no character of the locale's set, or a character that
// Shift-JIS cannot hold (in a Shift-JIS locale: a byte or pair that is no
// character, or one that would not come back the same from tovix.ini).
// REQUIRES: setlocale(LC_CTYPE, "") has run.
std::optional<std::string> from_locale(std::string_view text);

}  // namespace locale_text

#endif  // SETUP_LOCALE_TEXT_H_
