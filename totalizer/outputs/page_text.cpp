#include "totalizer/outputs/page_text.h"

#include <map>

#include "platform/text/utf8.h"

namespace {

using platform::utf8::REPLACEMENT;

}  // namespace

std::string html_text(std::string_view text) {
  std::string html;
  html.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    const uint8_t next = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : 0;
    if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      html += REPLACEMENT;  // a C1 control, U+0080 to U+009F
      ++i;
      continue;
    }
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\'':
        html += "&#39;";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          html += REPLACEMENT;
        } else {
          html += static_cast<char>(c);
        }
    }
  }
  return html;
}

std::string grouped(int64_t value) {
  // Digits of the magnitude, taken unsigned so that the lowest value has one.
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const std::string digits = decimal(magnitude);
  std::string text = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

BarShare bar_share(int64_t value, uint32_t total) {
  if (total == 0) return {false, 0, 0};
  if (value < 0) value = 0;
  if (value > total) value = total;
  return {true, static_cast<uint32_t>(value), total};
}

std::string share_text(const BarShare& share) {
  if (!share.drawn) return "--";
  // Tenths of a percent, rounded half up, in integers: exact for 32-bit parts.
  const uint64_t tenths = (uint64_t{share.part} * 2000 + share.total) / (uint64_t{share.total} * 2);
  return decimal(tenths / 10) + "." + decimal(tenths % 10) + "%";
}

PageOut& PageOut::fill(std::string_view format, std::string_view value) {
  bool filled = false;
  for (std::size_t at = 0; at < format.size(); ++at) {
    if (format[at] != '%' || at + 1 == format.size()) {
      text_ += format[at];
    } else if (format[++at] == '%') {
      text_ += '%';
    } else if (!filled) {  // the one conversion, "%s" or "%d"
      text_ += value;
      filled = true;
    }
  }
  return *this;
}

std::vector<std::string> year_section_ids(const std::vector<int16_t>& years) {
  std::map<int16_t, int> shown;  // how many sections before show each year
  std::vector<std::string> ids;
  ids.reserve(years.size());
  for (const int16_t year : years) {
    const int earlier = shown[year]++;
    // Appended piece by piece: GCC 12 warns falsely about a literal put
    // before a temporary string (its bug 105329).
    std::string id = "year-";
    id += decimal(year);
    if (earlier > 0) {
      id += '-';
      id += decimal(earlier + 1);
    }
    ids.push_back(std::move(id));
  }
  return ids;
}
