// The terminal's character set: kind, glyphs per kind, row-8 box characters
// and typed text through iconv.
#include "platform/terminal/charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <string_view>
#include <unordered_map>

#include "platform/text/iconv_text.h"
#include "platform/text/utf8.h"

namespace platform::charset {
namespace {

constexpr char32_t BOX_FIRST = 0x2500;
constexpr char32_t BOX_LAST = 0x255A;  // the PC-98 box row is U+2500 + (0xA2..0xFC - 0xA2)
constexpr size_t BOX_COUNT = BOX_LAST - BOX_FIRST + 1;

// The four arms of each box character, read from its Unicode name, in the
// order up, right, down, left: '.' none, 'l' light, 'h' heavy, 'd' double.
// Dashed lines count as the solid line of their weight.
// clang-format off
constexpr std::string_view ARMS =
    ".l.l" ".h.h" "l.l." "h.h." ".l.l" ".h.h" "l.l." "h.h."    // U+2500 ─━│┃┄┅┆┇
    ".l.l" ".h.h" "l.l." "h.h." ".ll." ".hl." ".lh." ".hh."    // U+2508 ┈┉┊┋┌┍┎┏
    "..ll" "..lh" "..hl" "..hh" "ll.." "lh.." "hl.." "hh.."    // U+2510 ┐┑┒┓└┕┖┗
    "l..l" "l..h" "h..l" "h..h" "lll." "lhl." "hll." "llh."    // U+2518 ┘┙┚┛├┝┞┟
    "hlh." "hhl." "lhh." "hhh." "l.ll" "l.lh" "h.ll" "l.hl"    // U+2520 ┠┡┢┣┤┥┦┧
    "h.hl" "h.lh" "l.hh" "h.hh" ".lll" ".llh" ".hll" ".hlh"    // U+2528 ┨┩┪┫┬┭┮┯
    ".lhl" ".lhh" ".hhl" ".hhh" "ll.l" "ll.h" "lh.l" "lh.h"    // U+2530 ┰┱┲┳┴┵┶┷
    "hl.l" "hl.h" "hh.l" "hh.h" "llll" "lllh" "lhll" "lhlh"    // U+2538 ┸┹┺┻┼┽┾┿
    "hlll" "llhl" "hlhl" "hllh" "hhll" "llhh" "lhhl" "hhlh"    // U+2540 ╀╁╂╃╄╅╆╇
    "lhhh" "hlhh" "hhhl" "hhhh" ".l.l" ".h.h" "l.l." "h.h."    // U+2548 ╈╉╊╋╌╍╎╏
    ".d.d" "d.d." ".dl." ".ld." ".dd." "..ld" "..dl" "..dd"    // U+2550 ═║╒╓╔╕╖╗
    "ld.." "dl.." "dd..";                                      // U+2558 ╘╙╚
// clang-format on
static_assert(ARMS.size() == BOX_COUNT * 4);

int weight(char arm) { return arm == '.' ? 0 : arm == 'l' ? 1 : 2; }  // double is nearest heavy

// How far box character b is from a: -1 when their arms go other ways, else
// the sum of the weight differences.
int distance(char32_t a, char32_t b) {
  std::string_view arms_a = ARMS.substr((a - BOX_FIRST) * 4, 4);
  std::string_view arms_b = ARMS.substr((b - BOX_FIRST) * 4, 4);
  int sum = 0;
  for (size_t i = 0; i < 4; ++i) {
    int wa = weight(arms_a[i]), wb = weight(arms_b[i]);
    if ((wa == 0) != (wb == 0)) return -1;
    sum += wa > wb ? wa - wb : wb - wa;
  }
  return sum;
}

// The nearest box character to `box` among those `has` holds; 0 for none.
template <typename Has>
char32_t nearest_box(char32_t box, Has has) {
  char32_t best = 0;
  int best_distance = 0;
  for (char32_t c = BOX_FIRST; c <= BOX_LAST; ++c) {
    if (!has(c)) continue;
    int d = distance(box, c);
    if (d < 0 || (best != 0 && d >= best_distance)) continue;
    best = c, best_distance = d;
  }
  return best;
}

bool is_box(char32_t c) { return c >= BOX_FIRST && c <= BOX_LAST; }

// JIS X 0208 row 8 in Shift-JIS: lead 0x84, second bytes 0x9F..0xBE.
const std::unordered_map<char32_t, uint16_t>& row8() {
  static const std::unordered_map<char32_t, uint16_t> codes = [] {
    std::unordered_map<char32_t, uint16_t> map;
    for (int trail = 0x9F; trail <= 0xBE; ++trail) {
      char32_t c = sjis::decode(0x84, static_cast<uint8_t>(trail));
      if (c != 0) map.emplace(c, static_cast<uint16_t>(0x8400 | trail));
    }
    return map;
  }();
  return codes;
}

std::string two_bytes(uint16_t code) {
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

bool is_kana_byte(uint8_t b) { return b >= 0xA1 && b <= 0xDF; }

std::string glyph_shift_jis(uint8_t lead, uint8_t trail, sjis::AmbiguousWidth) {
  if (trail == 0) {
    if (lead < 0x80 || is_kana_byte(lead)) return std::string(1, static_cast<char>(lead));
    return "?";
  }
  if (sjis::cells_of(lead, trail) == 1) return "?";
  char32_t c = sjis::decode(lead, trail);
  if (lead == 0x86 && is_box(c)) {
    if (std::optional<uint16_t> code = row8_box(c)) return two_bytes(*code);
    return "??";
  }
  return {static_cast<char>(lead), static_cast<char>(trail)};
}

// The locale's set when it is neither UTF-8 nor Shift-JIS: characters
// converted once and kept, and which box characters it holds.
class OtherSet {
 public:
  explicit OtherSet(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  // The bytes of c in the set; empty when it has none.
  std::string encode(char32_t c) {
    auto it = encoded_.find(c);
    if (it != encoded_.end()) return it->second;
    char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF),
                  static_cast<char>(c >> 16 & 0xFF), static_cast<char>(c >> 24 & 0xFF)};
    iconv_text::Converted out =
        iconv_text::convert("UTF-32LE", name_.c_str(), std::string_view(in, 4), "");
    std::string bytes = out.complete ? out.text : std::string();
    encoded_.emplace(c, bytes);
    return bytes;
  }

  std::string glyph(uint8_t lead, uint8_t trail) {
    uint16_t key = static_cast<uint16_t>(lead << 8 | trail);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    std::string shown = make_glyph(lead, trail);
    glyphs_.emplace(key, shown);
    return shown;
  }

 private:
  std::string make_glyph(uint8_t lead, uint8_t trail) {
    if (trail == 0) {
      if (lead < 0x80) return std::string(1, static_cast<char>(lead));
      char32_t c = sjis::decode(lead, 0);
      std::string bytes = c != 0 ? encode(c) : std::string();
      // A half-width kana is one column: a single byte, or the EUC form SS2 + byte.
      if (bytes.size() == 1 || (bytes.size() == 2 && static_cast<uint8_t>(bytes[0]) == 0x8E))
        return bytes;
      return "?";
    }
    if (sjis::cells_of(lead, trail) == 1) return "?";
    char32_t c = sjis::decode(lead, trail);
    if (c == 0) return "??";
    std::string bytes;
    if (char32_t jis = sjis::jis_form(c)) bytes = encode(jis);
    if (bytes.empty()) bytes = encode(c);
    if (bytes.empty() && is_box(c)) {
      char32_t near = nearest_box(c, [&](char32_t b) { return !encode(b).empty(); });
      if (near != 0) bytes = encode(near);
    }
    if (bytes.empty()) return "??";
    if (bytes.size() == 1) bytes += ' ';
    return bytes;
  }

  std::string name_;
  std::unordered_map<char32_t, std::string> encoded_;
  std::unordered_map<uint16_t, std::string> glyphs_;
};

const char* codeset() {
  const char* name = nl_langinfo(CODESET);
  return name != nullptr ? name : "";
}

// The set of the locale in force; made again when the locale changes.
OtherSet& other_set() {
  static std::optional<OtherSet> set;
  if (!set || set->name() != codeset()) set.emplace(codeset());
  return *set;
}

std::string glyph_other(uint8_t lead, uint8_t trail, sjis::AmbiguousWidth) {
  return other_set().glyph(lead, trail);
}

// ---- outside text for a terminal ----

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string mask_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const size_t length = utf8::well_formed_length(text);
    if (length == 0 || is_control(utf8::value_of(text, length))) {
      out += '?';
      text.remove_prefix(length == 0 ? 1 : length);
      continue;
    }
    out.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return out;
}

std::string mask_shift_jis(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    const uint8_t b = static_cast<uint8_t>(text[at]);
    if (b < 0x80 || is_kana_byte(b)) {
      out += is_control(b) ? '?' : static_cast<char>(b);
      continue;
    }
    const uint8_t next = at + 1 < text.size() ? static_cast<uint8_t>(text[at + 1]) : 0;
    if (!sjis::is_lead_byte(b) || !sjis::is_trail_byte(next)) {
      out += '?';  // the byte after it is taken on its own
      continue;
    }
    out += sjis::decode(b, next) != 0 ? text.substr(at, 2) : "??";
    ++at;
  }
  return out;
}

// Character by character through one converter into UTF-32: room for one
// character at a time tells where each ends.
std::string mask_other(std::string_view text) {
  iconv_t cd = iconv_open("UTF-32LE", codeset());
  if (cd == reinterpret_cast<iconv_t>(-1)) return mask_utf8(text);  // a set iconv lacks
  std::string out;
  out.reserve(text.size());
  char* in = const_cast<char*>(text.data());  // iconv does not write the input
  size_t in_left = text.size();
  while (in_left > 0) {
    char one[4];
    char* at = one;
    size_t one_left = sizeof one;
    char* start = in;
    iconv(cd, &in, &in_left, &at, &one_left);
    if (in == start || one_left != 0) {
      out += '?';  // no character starts here
      in = start + 1;
      in_left = text.size() - static_cast<size_t>(in - text.data());
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    const char32_t c =
        static_cast<char32_t>(static_cast<uint8_t>(one[0]) | static_cast<uint8_t>(one[1]) << 8 |
                              static_cast<uint8_t>(one[2]) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(one[3])) << 24);
    if (is_control(c)) {
      out += '?';
    } else {
      out.append(start, static_cast<size_t>(in - start));
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

Kind terminal_kind() {
  if (sjis::locale_is_shift_jis()) return Kind::SHIFT_JIS;
  if (sjis::locale_is_utf8()) return Kind::UTF8;
  return Kind::OTHER;
}

std::optional<uint16_t> row8_box(char32_t box) {
  if (!is_box(box)) return std::nullopt;
  const auto& codes = row8();
  auto it = codes.find(box);
  if (it != codes.end()) return it->second;
  char32_t near = nearest_box(box, [&](char32_t c) { return codes.count(c) != 0; });
  if (near == 0) return std::nullopt;
  return codes.at(near);
}

sjis::GlyphFunction glyph_function(Kind kind) {
  switch (kind) {
    case Kind::SHIFT_JIS:
      return glyph_shift_jis;
    case Kind::OTHER:
      return glyph_other;
    case Kind::UTF8:
      break;
  }
  return sjis::glyph_utf8;
}

std::string glyph(Kind kind, uint8_t lead, uint8_t trail, sjis::AmbiguousWidth width) {
  return glyph_function(kind)(lead, trail, width);
}

std::string glyph_left_column(Kind kind, uint8_t lead, uint8_t trail, sjis::AmbiguousWidth width) {
  if (kind == Kind::UTF8) return sjis::glyph_left_column_utf8(lead, trail, width);
  return " ";
}

std::string TypedText::feed(std::string_view piece) {
  constexpr size_t longest_character = 8;
  std::string text = held_ + std::string(piece);
  iconv_text::Converted out = iconv_text::convert(codeset(), "UTF-8", text, "", true);
  held_ = text.substr(out.used);
  if (held_.size() > longest_character) held_.clear();  // never a character: drop it
  return out.text;
}

std::string utf8_to_terminal(std::string_view text) {
  if (terminal_kind() != Kind::OTHER) return std::string(text);
  return iconv_text::convert("UTF-8", codeset(), text, "?").text;
}

std::string mask_outside_text(std::string_view text) {
  switch (terminal_kind()) {
    case Kind::UTF8:
      return mask_utf8(text);
    case Kind::SHIFT_JIS:
      return mask_shift_jis(text);
    case Kind::OTHER:
      break;
  }
  return mask_other(text);
}

}  // namespace platform::charset
