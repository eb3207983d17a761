// The pieces of text of the report page: names escaped for HTML, numbers
// with their digits grouped, and the share a bar draws, as text.
#ifndef TOTALIZER_PAGE_TEXT_H_
#define TOTALIZER_PAGE_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 text as HTML character data or attribute value: '&', '<', '>', '"'
// and '\'' as character references; the control characters U+0000 to
// U+001F, DEL and U+0080 to U+009F, which a page cannot show (and which
// could drive a terminal that shows the page's source), as U+FFFD.
// REQUIRES: text is valid UTF-8.
std::string html_text(std::string_view text);

// value in decimal with a ',' between each group of three digits:
// "0", "999", "1,000", "-32,768", "4,294,967,295".
std::string grouped(int64_t value);

// The part of total that value is, as a bar draws it: value below 0 as 0,
// above total as total (a sum that wrapped). With total 0 there is no part.
struct BarShare {
  bool drawn;     // total above 0
  uint32_t part;  // value held to 0 .. total
  uint32_t total;
};
BarShare bar_share(int64_t value, uint32_t total);

// The share as a percentage with one decimal, rounded half up: "37.5%",
// "100.0%", "0.0%"; "--" when there is no share.
std::string share_text(const BarShare& share);

#endif  // TOTALIZER_PAGE_TEXT_H_
