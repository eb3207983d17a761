// Shift-JIS decoding through the table made when building, glyphs of the
// right terminal width, and the conversion of outside text to Shift-JIS.
#include "platform/text/sjis.h"

#include <langinfo.h>
#include <strings.h>

#include <cstring>
#include <iterator>
#include <unordered_map>

#include "platform/text/cp932_codes.h"
#include "platform/text/iconv_text.h"
#include "platform/text/sjis_table.h"
#include "platform/text/utf8.h"

namespace platform::sjis {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr std::string_view ONE_CELL_STAND_IN = "?";
constexpr std::string_view TWO_CELL_STAND_IN = "\xef\xbc\x9f";  // U+FF1F ？

// The PC-98 box row: 0x86 0xA2+n is U+2500+n.
constexpr uint8_t BOX_LEAD = 0x86;
constexpr uint8_t BOX_FIRST_TRAIL = 0xA2;
constexpr char32_t BOX_FIRST = 0x2500;
constexpr char32_t BOX_LAST = BOX_FIRST + (0xFC - BOX_FIRST_TRAIL);  // U+255A

// Half-width katakana: the single bytes 0xA1..0xDF are U+FF61..U+FF9F.
constexpr uint8_t KANA_FIRST = 0xA1;
constexpr uint8_t KANA_LAST = 0xDF;
constexpr char32_t KANA_BASE = 0xFF61;

constexpr int LEAD_COUNT = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);  // 60
constexpr int TRAIL_COUNT = 0xFC - 0x40 + 1;                       // 189, 0x7F unused

int lead_index(uint8_t lead) {
  return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
}

bool is_one_cell_graphic(uint8_t lead, uint8_t trail) {
  return lead == 0x85 || (lead == 0x86 && trail < 0x9F);
}

// Every double-byte code of code page 932 as the C library's converter
// decodes it, 0 where it has no character: the table made when building.
static_assert(std::size(cp932::CODES) == static_cast<size_t>(LEAD_COUNT * TRAIL_COUNT));

char32_t table_code(uint8_t lead, uint8_t trail) {
  return cp932::CODES[static_cast<size_t>(lead_index(lead) * TRAIL_COUNT + (trail - 0x40))];
}

// Code page 932 holds some characters twice or three times; the reverse
// direction prefers JIS X 0208, then the NEC row 13 (lead 0x87), then the
// IBM extension (0xFA..0xFC), then the NEC-selected copy of it (0xED, 0xEE).
int preference(int lead) {
  if (lead == 0x87) return 1;
  if (lead >= 0xFA) return 2;
  if (lead == 0xED || lead == 0xEE) return 3;
  return 0;
}

const std::unordered_map<char32_t, uint16_t>& encode_table() {
  static const std::unordered_map<char32_t, uint16_t> table = [] {
    std::unordered_map<char32_t, uint16_t> codes;
    for (int rank = 0; rank <= 3; ++rank) {
      for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!is_lead_byte(static_cast<uint8_t>(lead)) || preference(lead) != rank) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
          if (!is_trail_byte(static_cast<uint8_t>(trail))) continue;
          char32_t c = table_code(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
          if (c != 0) codes.emplace(c, static_cast<uint16_t>(lead << 8 | trail));
        }
      }
    }
    return codes;
  }();
  return table;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// One UTF-8 sequence from the front of text: the character and its length,
// or length 0 when the bytes there are not a valid (shortest-form) sequence.
struct Utf8Char {
  char32_t value;
  size_t length;
};
Utf8Char next_utf8(std::string_view text) {
  const std::size_t length = utf8::well_formed_length(text);
  if (length == 0) return {0, 0};
  return {utf8::value_of(text, length), length};
}

// Characters that Shift-JIS holds under two Unicode forms: the code page 932
// form that decode gives, and the JIS mapping's form that input methods and
// files from other systems produce.
struct FormPair {
  char32_t microsoft;
  char32_t jis;
  uint16_t code;
};
constexpr FormPair FORM_PAIRS[] = {
    {0xFF5E, 0x301C, 0x8160},  // ～ 〜
    {0xFF0D, 0x2212, 0x817C},  // － −
    {0x2225, 0x2016, 0x8161},  // ∥ ‖
    {0xFFE2, 0x00AC, 0x81CA},  // ￢ ¬
    {0x2015, 0x2014, 0x815C},  // ― —
    {0xFFE0, 0x00A2, 0x8191},  // ￠ ¢
    {0xFFE1, 0x00A3, 0x8192},  // ￡ £
};
// On a Japanese DOS the single bytes 0x5C and 0x7E are the yen sign (the
// path separator) and the overline.
constexpr char32_t YEN = 0x00A5;
constexpr char32_t OVERLINE = 0x203E;

// Shift-JIS bytes of one character, or empty when Shift-JIS cannot hold it.
std::string encode(char32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  if (c == YEN) return "\\";
  if (c == OVERLINE) return "~";
  for (const FormPair& pair : FORM_PAIRS) {
    if (c == pair.jis)
      return {static_cast<char>(pair.code >> 8), static_cast<char>(pair.code & 0xFF)};
  }
  if (c >= KANA_BASE && c <= KANA_BASE + (KANA_LAST - KANA_FIRST)) {
    return std::string(1, static_cast<char>(KANA_FIRST + (c - KANA_BASE)));
  }
  if (c >= BOX_FIRST && c <= BOX_LAST) {
    return {static_cast<char>(BOX_LEAD), static_cast<char>(BOX_FIRST_TRAIL + (c - BOX_FIRST))};
  }
  const auto& table = encode_table();
  auto it = table.find(c);
  if (it == table.end()) return {};
  return {static_cast<char>(it->second >> 8), static_cast<char>(it->second & 0xFF)};
}

// Moves the ASCII bytes at the front of text to the end of out: ASCII is
// itself in Shift-JIS, so a run of it goes over as it stands.
void move_ascii(std::string_view& text, std::string& out) {
  std::size_t ascii = 0;
  while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
  out.append(text.substr(0, ascii));
  text.remove_prefix(ascii);
}

// UTF-8 text to Shift-JIS, each character that has no code (and each byte
// of an invalid sequence) as stand_in; with no stand_in such a character
// ends the conversion: nullopt.
std::optional<std::string> utf8_to_sjis(std::string_view text, const char* stand_in) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    move_ascii(text, out);
    if (text.empty()) break;
    Utf8Char c = next_utf8(text);
    std::string bytes = c.length == 0 ? std::string() : encode(c.value);
    if (bytes.empty()) {
      if (stand_in == nullptr) return std::nullopt;
      bytes = stand_in;
    }
    out += bytes;
    text.remove_prefix(c.length == 0 ? 1 : c.length);
  }
  return out;
}

bool codeset_is(const char* const* names) {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) return false;
  for (; *names != nullptr; ++names) {
    if (strcasecmp(codeset, *names) == 0) return true;
  }
  return false;
}

}  // namespace

bool is_lead_byte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

bool is_trail_byte(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

int cells_of(uint8_t lead, uint8_t trail) { return is_one_cell_graphic(lead, trail) ? 1 : 2; }

char32_t decode(uint8_t lead, uint8_t trail) {
  if (trail == 0) {
    if (lead < 0x80) return lead;
    if (lead >= KANA_FIRST && lead <= KANA_LAST) return KANA_BASE + (lead - KANA_FIRST);
    return 0;
  }
  if (!is_lead_byte(lead) || !is_trail_byte(trail)) return 0;
  if (lead == BOX_LEAD && trail >= BOX_FIRST_TRAIL) return BOX_FIRST + (trail - BOX_FIRST_TRAIL);
  if (is_one_cell_graphic(lead, trail)) return 0;
  return table_code(lead, trail);
}

std::string char_utf8(uint8_t lead, uint8_t trail) {
  char32_t c = decode(lead, trail);
  std::string out;
  append_utf8(out, c != 0 || (trail == 0 && lead == 0) ? c : REPLACEMENT);
  return out;
}

std::string plain_utf8(std::string_view text) {
  std::string utf8;
  for (std::size_t i = 0; i < text.size(); ++i) {
    uint8_t lead = static_cast<uint8_t>(text[i]);
    if (!is_lead_byte(lead)) {
      utf8 += char_utf8(lead, 0);
    } else if (i + 1 < text.size() && is_trail_byte(static_cast<uint8_t>(text[i + 1]))) {
      utf8 += char_utf8(lead, static_cast<uint8_t>(text[++i]));
    } else {
      append_utf8(utf8, REPLACEMENT);  // a lead byte without its second byte
    }
  }
  return utf8;
}

std::string glyph_utf8(uint8_t lead, uint8_t trail, AmbiguousWidth width) {
  if (trail == 0) {
    char32_t c = decode(lead, 0);
    if (c == 0 && lead != 0) return std::string(ONE_CELL_STAND_IN);
    std::string out;
    append_utf8(out, c);
    return out;
  }
  if (cells_of(lead, trail) == 1) return std::string(ONE_CELL_STAND_IN);
  char32_t c = decode(lead, trail);
  if (c == 0) return std::string(TWO_CELL_STAND_IN);
  std::string out;
  append_utf8(out, c);
  table::TerminalWidth drawn = table::terminal_width(c);
  bool two_columns = drawn == table::TerminalWidth::WIDE ||
                     (drawn == table::TerminalWidth::AMBIGUOUS && width == AmbiguousWidth::WIDE);
  if (!two_columns) {
    append_utf8(out, table::is_box_drawing(c) ? table::box_right_arm(c) : U' ');
  }
  return out;
}

std::string glyph_left_column_utf8(uint8_t lead, uint8_t trail, AmbiguousWidth width) {
  char32_t c = decode(lead, trail);
  if (c == 0 || cells_of(lead, trail) == 1) return std::string(ONE_CELL_STAND_IN);
  table::TerminalWidth drawn = table::terminal_width(c);
  if (drawn == table::TerminalWidth::WIDE ||
      (drawn == table::TerminalWidth::AMBIGUOUS && width == AmbiguousWidth::WIDE)) {
    return " ";
  }
  std::string out;
  append_utf8(out, c);
  return out;
}

std::string to_utf8(std::string_view text, AmbiguousWidth width) {
  StreamDecoder decoder(width);
  return decoder.feed(text);  // a lead byte left at the end is dropped
}

std::string StreamDecoder::feed(std::string_view piece) {
  std::string out;
  out.reserve(piece.size() * 2);
  for (char ch : piece) {
    uint8_t b = static_cast<uint8_t>(ch);
    if (pending_ >= 0) {
      uint8_t lead = static_cast<uint8_t>(pending_);
      pending_ = -1;
      if (is_trail_byte(b)) {
        out += glyph_(lead, b, width_);
        continue;
      }
      out += ONE_CELL_STAND_IN;  // a lead byte that nothing can follow; b stands alone
    }
    if (is_lead_byte(b)) {
      pending_ = b;
    } else {
      out += glyph_(b, 0, width_);
    }
  }
  return out;
}

std::string StreamDecoder::finish() {
  if (pending_ < 0) return {};
  pending_ = -1;
  return std::string(ONE_CELL_STAND_IN);
}

std::optional<std::string> from_utf8(std::string_view text) { return utf8_to_sjis(text, nullptr); }

char32_t jis_form(char32_t microsoft_form) {
  for (const FormPair& pair : FORM_PAIRS) {
    if (microsoft_form == pair.microsoft) return pair.jis;
  }
  return 0;
}

std::string from_locale(std::string_view text) {
  const bool utf8_locale = locale_is_utf8();
  if (!utf8_locale && locale_is_shift_jis()) return std::string(text);
  std::string utf8;
  if (!utf8_locale) {
    utf8 = iconv_text::convert(nl_langinfo(CODESET), "UTF-8", text, "?").text;
    text = utf8;
  }
  return *utf8_to_sjis(text, "?");
}

bool locale_is_utf8() {
  // ANSI_X3.4-1968 is what the C library calls the C and POSIX locales' ASCII.
  static const char* const names[] = {"UTF-8", "UTF8",     "ANSI_X3.4-1968",
                                      "ASCII", "US-ASCII", nullptr};
  return codeset_is(names);
}

bool locale_is_shift_jis() {
  static const char* const names[] = {"SHIFT_JIS",   "SHIFT-JIS", "SJIS",           "CP932",
                                      "WINDOWS-31J", "MS_KANJI",  "SHIFT_JISX0213", nullptr};
  return codeset_is(names);
}

}  // namespace platform::sjis
