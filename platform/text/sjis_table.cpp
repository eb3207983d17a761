// The width and box-continuation tables of the Shift-JIS codec.
#include "platform/text/sjis_table.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace platform::sjis::table {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// The East Asian Ambiguous characters among those that code page 932 and the
// PC-98 box row hold (every other character of theirs is Wide or Fullwidth,
// but for the neutral U+254C..U+254F). Taken from the Unicode East Asian
// Width property of each character that the "CP932" converter yields.
constexpr std::array<Range, 68> AMBIGUOUS = {{
    {0x00A7, 0x00A8}, {0x00B0, 0x00B1}, {0x00B4, 0x00B4}, {0x00B6, 0x00B6}, {0x00D7, 0x00D7},
    {0x00F7, 0x00F7}, {0x0391, 0x03A1}, {0x03A3, 0x03A9}, {0x03B1, 0x03C1}, {0x03C3, 0x03C9},
    {0x0401, 0x0401}, {0x0410, 0x044F}, {0x0451, 0x0451}, {0x2010, 0x2010}, {0x2015, 0x2015},
    {0x2018, 0x2019}, {0x201C, 0x201D}, {0x2020, 0x2021}, {0x2025, 0x2026}, {0x2030, 0x2030},
    {0x2032, 0x2033}, {0x203B, 0x203B}, {0x2103, 0x2103}, {0x2116, 0x2116}, {0x2121, 0x2121},
    {0x212B, 0x212B}, {0x2160, 0x2169}, {0x2170, 0x2179}, {0x2190, 0x2193}, {0x21D2, 0x21D2},
    {0x21D4, 0x21D4}, {0x2200, 0x2200}, {0x2202, 0x2203}, {0x2207, 0x2208}, {0x220B, 0x220B},
    {0x2211, 0x2211}, {0x221A, 0x221A}, {0x221D, 0x2220}, {0x2225, 0x2225}, {0x2227, 0x222C},
    {0x222E, 0x222E}, {0x2234, 0x2235}, {0x223D, 0x223D}, {0x2252, 0x2252}, {0x2260, 0x2261},
    {0x2266, 0x2267}, {0x226A, 0x226B}, {0x2282, 0x2283}, {0x2286, 0x2287}, {0x22A5, 0x22A5},
    {0x22BF, 0x22BF}, {0x2312, 0x2312}, {0x2460, 0x2473}, {0x2500, 0x254B}, {0x2550, 0x2573},
    {0x25A0, 0x25A1}, {0x25B2, 0x25B3}, {0x25BC, 0x25BD}, {0x25C6, 0x25C7}, {0x25CB, 0x25CB},
    {0x25CE, 0x25CF}, {0x25EF, 0x25EF}, {0x2605, 0x2606}, {0x2640, 0x2640}, {0x2642, 0x2642},
    {0x266A, 0x266A}, {0x266D, 0x266D}, {0x266F, 0x266F},
}};

// The right arm of U+2500 + i, read from the character's Unicode name:
// l = light (─), h = heavy (━), d = double (═), s = a dashed or double
// horizontal continued by itself, ' ' = no arm to the right.
//                                  0123456789ABCDEF
constexpr std::string_view ARMS =
    "ss  ss  ss  lhlh"   // U+2500 ─━│┃┄┅┆┇┈┉┊┋┌┍┎┏
    "    lhlh    lhll"   // U+2510 ┐┑┒┓└┕┖┗┘┙┚┛├┝┞┟
    "lhhh        llhh"   // U+2520 ┠┡┢┣┤┥┦┧┨┩┪┫┬┭┮┯
    "llhhllhhllhhllhh"   // U+2530 ┰┱┲┳┴┵┶┷┸┹┺┻┼┽┾┿
    "llllhlhhhlhhss  "   // U+2540 ╀╁╂╃╄╅╆╇╈╉╊╋╌╍╎╏
    "s dld   dld   dl"   // U+2550 ═║╒╓╔╕╖╗╘╙╚╛╜╝╞╟
    "d   dlddlddldl  "   // U+2560 ╠╡╢╣╤╥╦╧╨╩╪╫╬╭╮╯
    "l     l   h h l ";  // U+2570 ╰╱╲╳╴╵╶╷╸╹╺╻╼╽╾╿
static_assert(ARMS.size() == 0x80);

}  // namespace

TerminalWidth terminal_width(char32_t c) {
  if (c >= 0x254C && c <= 0x254F) return TerminalWidth::NARROW;
  if (c >= 0x2574 && c <= 0x257F) return TerminalWidth::NARROW;
  auto it = std::upper_bound(AMBIGUOUS.begin(), AMBIGUOUS.end(), c,
                             [](char32_t value, const Range& r) { return value < r.first; });
  if (it != AMBIGUOUS.begin() && c <= std::prev(it)->last) return TerminalWidth::AMBIGUOUS;
  return TerminalWidth::WIDE;
}

bool is_box_drawing(char32_t c) { return c >= 0x2500 && c <= 0x257F; }

char32_t box_right_arm(char32_t c) {
  switch (ARMS[c - 0x2500]) {
    case 'l':
      return 0x2500;
    case 'h':
      return 0x2501;
    case 'd':
      return 0x2550;
    case 's':
      return c;
    default:
      return U' ';
  }
}

}  // namespace platform::sjis::table
