// The text of the report page: the page as it is appended to, names
// escaped for HTML, numbers with their digits grouped, and the share a bar
// draws, as text.
#ifndef TOTALIZER_OUTPUTS_PAGE_TEXT_H_
#define TOTALIZER_OUTPUTS_PAGE_TEXT_H_

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// number in decimal, as "%d" or "%u" writes it.
template <std::integral Number>
std::string decimal(Number number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  return std::string(digits, end);
}

// The page as it is written: text and numbers appended in place, each
// number in decimal as "%d" or "%u" writes it, with none of the formatted
// output's set-up for every number (a page of a few hundred KiB holds some
// ten thousand of them).
class PageOut {
 public:
  // Room for expected bytes at once; more is made as it is needed.
  explicit PageOut(std::size_t expected) { text_.reserve(expected); }
  PageOut& operator<<(std::string_view text) {
    text_ += text;
    return *this;
  }
  template <std::integral Number>
  requires(!std::same_as<Number, bool> && !std::same_as<Number, char>) PageOut& operator<<(
      Number number) {
    text_ += decimal(number);  // short enough to need no allocation
    return *this;
  }
  // format, a text of the page with one conversion ("%s" or "%d"), with
  // value in its place and "%%" as "%": what printf writes for it.
  // REQUIRES: no other conversion in format, and none with flags or width.
  PageOut& fill(std::string_view format, std::string_view value);
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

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

// The id of each year's section, for the years shown in years in the page's
// order: "year-Y" for the first section that shows Y, "year-Y-2",
// "year-Y-3", ... for later ones that show the same Y (full years whose low
// 16 bits agree). No two ids are the same, and none is another's prefix
// followed by a digit.
std::vector<std::string> year_section_ids(const std::vector<int16_t>& years);

#endif  // TOTALIZER_OUTPUTS_PAGE_TEXT_H_
