// Fixed tables behind the Shift-JIS codec: which characters a terminal may
// draw one column wide, and how a box-drawing character is continued to the
// right when it is drawn as two one-column glyphs. Internal to platform/.
#ifndef PLATFORM_SJIS_TABLE_H_
#define PLATFORM_SJIS_TABLE_H_

namespace platform::sjis::table {

// How a terminal draws a character that takes two cells on the PC-98 screen.
enum class TerminalWidth {
  WIDE,       // East Asian Wide or Fullwidth: two columns everywhere
  AMBIGUOUS,  // East Asian Ambiguous: one column unless the terminal is set wide
  NARROW,     // one column everywhere (the neutral dashed box characters)
};

// REQUIRES: c is a character that code page 932 or the PC-98 box row holds;
// anything else outside the listed ranges counts as wide.
TerminalWidth terminal_width(char32_t c);

// True for U+2500..U+257F (the Unicode box-drawing block).
bool is_box_drawing(char32_t c);

// The one-column glyph that carries a box character's right arm on into the
// second column: U+2500 (light), U+2501 (heavy), U+2550 (double), the
// character itself for a dashed horizontal, or ' ' when the character has no
// arm to the right. REQUIRES: is_box_drawing(c).
char32_t box_right_arm(char32_t c);

}  // namespace platform::sjis::table

#endif  // PLATFORM_SJIS_TABLE_H_
