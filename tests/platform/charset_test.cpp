#include "platform/terminal/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_locales.h"

namespace platform::charset {
namespace {

using test_support::LocaleKind;
using test_support::ScopedCtype;
using W = sjis::AmbiguousWidth;

std::string bytes(uint16_t code) {
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// The PC-98 box characters of the year table and what a Shift-JIS terminal
// gets for each: its JIS X 0208 row-8 character, ┈ (which row 8 lacks) as ─.
TEST(Charset, every_box_character_of_the_table_has_its_row8_character) {
  struct Case {
    const char* glyph;
    uint8_t pc98_trail;  // after the lead byte 0x86
    uint16_t row8;
  };
  const Case cases[] = {
      {"─", 0xA2, 0x849F},
      {"━", 0xA3, 0x84AA},
      {"│", 0xA4, 0x84A0},
      {"┃", 0xA5, 0x84AB},
      {"┈", 0xAA, 0x849F},
      {"┏", 0xB1, 0x84AC},
      {"┓", 0xB5, 0x84AD},
      {"┗", 0xB9, 0x84AF},
      {"┛", 0xBD, 0x84AE},
      {"┠", 0xC2, 0x84B5},
      {"┣", 0xC5, 0x84B0},
      {"┨", 0xCA, 0x84B7},
      {"┫", 0xCD, 0x84B2},
      {"┯", 0xD1, 0x84B6},
      {"┷", 0xD9, 0x84B8},
      {"┼", 0xDE, 0x84A9},
      {"┿", 0xE1, 0x84B9},
      // Beyond the table: the nearest line of row 8.
      {"═ as ━", 0xF2, 0x84AA},
      {"╔ as ┏", 0xF6, 0x84AC},
      {"╌ as ─", 0xEE, 0x849F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glyph);
    EXPECT_EQ(row8_box(sjis::decode(0x86, c.pc98_trail)), c.row8);
    EXPECT_EQ(glyph(Kind::SHIFT_JIS, 0x86, c.pc98_trail, W::NARROW), bytes(c.row8));
  }
  // Every character of the PC-98 box row has one, and one that row 8 holds is itself.
  for (char32_t box = 0x2500; box <= 0x255A; ++box) {
    std::optional<uint16_t> code = row8_box(box);
    ASSERT_TRUE(code.has_value()) << std::hex << static_cast<uint32_t>(box);
    char32_t shown = sjis::decode(0x84, static_cast<uint8_t>(*code & 0xFF));
    EXPECT_TRUE(shown >= 0x2500 && shown <= 0x254B) << std::hex << static_cast<uint32_t>(box);
  }
  for (int trail = 0x9F; trail <= 0xBE; ++trail) {
    EXPECT_EQ(row8_box(sjis::decode(0x84, static_cast<uint8_t>(trail))), 0x8400 | trail)
        << std::hex << trail;
  }
  EXPECT_EQ(row8_box(U'a'), std::nullopt);
}

// One screen character in each kind of terminal set: the bytes it gets.
TEST(Charset, screen_characters_in_each_locale_kind) {
  SKIP_WITHOUT_JAPANESE_LOCALES();
  struct Cell {
    const char* label;
    uint8_t lead, trail;
    // utf8 (narrow; the C locale too), Shift-JIS, EUC-JP
    const char* utf8;
    const char* shift_jis;
    const char* euc_jp;
  };
  const Cell cells[] = {
      {"ASCII", 'a', 0, "a", "a", "a"},
      {"a line feed passes", '\n', 0, "\n", "\n", "\n"},
      {"kanji 総", 0x91, 0x8D, "総", "\x91\x8d", "\xc1\xed"},
      {"box ┏", 0x86, 0xB1, "┏━", "\x84\xac", "\xa8\xae"},
      {"box ┈", 0x86, 0xAA, "┈┈", "\x84\x9f", "\xa8\xa1"},
      {"～ in the JIS form where the set has it", 0x81, 0x60, "～", "\x81\x60", "\xa1\xc1"},
      {"∥ (ambiguous: a blank after it in UTF-8)", 0x81, 0x61, "∥ ", "\x81\x61", "\xa1\xc2"},
      {"half-width kana ｱ", 0xB1, 0, "ｱ", "\xb1", "\x8e\xb1"},
      {"NEC ① that EUC-JP lacks: ? per cell", 0x87, 0x40, "① ", "\x87\x40", "??"},
      {"a one-cell graphic", 0x85, 0x40, "?", "?", "?"},
      {"a stray byte", 0x80, 0, "?", "?", "?"},
  };
  for (const test_support::TestLocale& locale : test_support::test_locales()) {
    SCOPED_TRACE(locale.label);
    ScopedCtype ctype(locale.name);
    if (!ctype.ok()) {
      ADD_FAILURE() << "no locale " << locale.label << ", and localedef could not make one";
      continue;
    }
    Kind kind = terminal_kind();
    Kind expected = locale.kind == LocaleKind::SHIFT_JIS ? Kind::SHIFT_JIS
                    : locale.kind == LocaleKind::EUC_JP  ? Kind::OTHER
                                                         : Kind::UTF8;
    EXPECT_EQ(kind, expected);
    for (const Cell& c : cells) {
      SCOPED_TRACE(c.label);
      const char* want = kind == Kind::UTF8        ? c.utf8
                         : kind == Kind::SHIFT_JIS ? c.shift_jis
                                                   : c.euc_jp;
      EXPECT_EQ(glyph(kind, c.lead, c.trail, W::NARROW), want);
    }
    // At a right edge of one column a two-cell character leaves a blank,
    // but for the first glyph of a UTF-8 pair.
    EXPECT_EQ(glyph_left_column(kind, 0x86, 0xB1, W::NARROW), kind == Kind::UTF8 ? "┏" : " ");
  }
}

// What a terminal of each kind types, as the UTF-8 the key decoder takes, and
// typed text echoed back.
TEST(Charset, typed_text_in_each_locale_kind) {
  SKIP_WITHOUT_JAPANESE_LOCALES();
  struct Case {
    LocaleKind kind;
    std::vector<std::string> pieces;  // as read from the terminal
    std::string utf8;                 // TypedText over the pieces
  };
  const Case cases[] = {
      {LocaleKind::EUC_JP, {"\xa4", "\xa2\x1b[A", "\x8e"}, "あ\x1b[A"},
      {LocaleKind::EUC_JP, {"C:\\\xb0\xec\xbb\xfe"}, "C:\\一時"},
      {LocaleKind::EUC_JP,
       {"a\xff"
        "b"},
       "ab"},  // 0xFF starts no character
  };
  for (const Case& c : cases) {
    ScopedCtype ctype(test_support::test_locale(c.kind).name);
    ASSERT_TRUE(ctype.ok());
    TypedText typed;
    std::string out, joined;
    for (const std::string& piece : c.pieces) {
      out += typed.feed(piece);
      joined += piece;
    }
    EXPECT_EQ(out, c.utf8) << joined;
  }
  {
    ScopedCtype ctype(test_support::test_locale(LocaleKind::EUC_JP).name);
    EXPECT_EQ(utf8_to_terminal("あ①"), "\xa4\xa2?");
  }
  for (LocaleKind kind : {LocaleKind::UTF8, LocaleKind::C, LocaleKind::SHIFT_JIS}) {
    ScopedCtype ctype(test_support::test_locale(kind).name);
    ASSERT_TRUE(ctype.ok());
    EXPECT_EQ(utf8_to_terminal("\x82\xa0 あ"), "\x82\xa0 あ");
  }
}

// Outside text in each kind of locale: its controls and the bytes that are
// no character of the locale's set become "?", every character stays as it is.
TEST(Charset, outside_text_keeps_its_characters_and_masks_controls_and_stray_bytes) {
  struct Case {
    LocaleKind locale;
    const char* label;
    std::string in, out;
  };
  const Case cases[] = {
      {LocaleKind::UTF8, "OSC title and hidden text", "x\x1b]0;owned\a\x1b[8m.tqv",
       "x?]0;owned??[8m.tqv"},
      {LocaleKind::UTF8, "erase and move", "\x1b[2K\x1b[1A", "?[2K?[1A"},
      {LocaleKind::UTF8, "CR, LF, TAB, DEL, NUL", std::string("a\r\n\t\x7f\0b", 7), "a?????b"},
      {LocaleKind::UTF8, "a name that ends in ESC", "name\x1b", "name?"},
      {LocaleKind::UTF8, "characters stay", "総計 \xf0\x9f\x98\x80 é", "総計 \xf0\x9f\x98\x80 é"},
      {LocaleKind::UTF8, "a byte that starts nothing",
       "a\xff"
       "b\x80"
       "c",
       "a?b?c"},
      {LocaleKind::UTF8, "a character cut short",
       "a\xe7\xb7"
       "b \xe7",
       "a??b ?"},
      {LocaleKind::UTF8, "overlong and surrogate", "\xc0\xaf \xed\xa0\x80", "?? ???"},
      {LocaleKind::UTF8, "CSI as a C1 control",
       "\xc2\x9b"
       "2J",
       "?2J"},
      {LocaleKind::UTF8, "Shift-JIS bytes are no UTF-8", "\x91\x8d\x8c\x76", "???v"},
      {LocaleKind::C, "the C locale as UTF-8", "総\xff\x1b[8m", "総??[8m"},
      {LocaleKind::SHIFT_JIS, "characters and kana stay", "\x91\x8d\x8c\x76 \x83\x5c \xb1",
       "\x91\x8d\x8c\x76 \x83\x5c \xb1"},
      {LocaleKind::SHIFT_JIS, "controls", "a\x1b]0;T\a\x7f", "a?]0;T??"},
      {LocaleKind::SHIFT_JIS, "bytes that are no character", "a\x80\xa0\xfd\xff", "a????"},
      {LocaleKind::SHIFT_JIS, "a lead byte without its second",
       "\x91"
       "\x1b[2J \x91",
       "??[2J ?"},
      {LocaleKind::SHIFT_JIS, "a pair that is no character", "\x85\x40.", "??."},
      {LocaleKind::SHIFT_JIS, "UTF-8 bytes read as Shift-JIS", "\xe7\xb7\x8f", "\xe7\xb7?"},
      {LocaleKind::EUC_JP, "characters stay", "\xc1\xed \x8e\xb1", "\xc1\xed \x8e\xb1"},
      {LocaleKind::EUC_JP, "controls and stray bytes", "\x1b[2J\xff\xc1", "?[2J??"},
  };
  for (const Case& c : cases) {
    const test_support::TestLocale locale = test_support::test_locale(c.locale);
    if (locale.name.empty()) continue;  // a Japanese locale the system cannot make
    ScopedCtype ctype(locale.name);
    ASSERT_TRUE(ctype.ok()) << locale.label;
    EXPECT_EQ(mask_outside_text(c.in), c.out) << locale.label << ": " << c.label;
  }
}

}  // namespace
}  // namespace platform::charset
