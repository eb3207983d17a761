/*
 * Checks the Shift-JIS conversions from the smallest unit up: byte classes and single glyphs, then
 * whole strings, a stream fed in pieces and the way back from UTF-8, and finally the sjis2utf8
 * tool run through a shell. Most tests loop over a table of cases and name the running one with
 * SCOPED_TRACE, while two sweep the whole code range and lean on is_lead_byte and is_trail_byte to
 * pick valid pairs. Column counts are checked against the C library's widths, so they do not rest
 * on the code under test. Locale is the one state shared between tests, so code that switches it
 * has to put it back. The tool tests compare output with fixture files and also check the exit
 * status.
 */
#include "platform/text/sjis.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <sys/wait.h>

#include <cstdio>
#include <cwchar>
#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "support/test_locales.h"
#include "version.h"

namespace platform::sjis {
namespace {

using W = AmbiguousWidth;

// Columns a UTF-8 string takes on a terminal that draws ambiguous characters
// one column wide, counted by the C library's own width table.
int narrow_columns(const std::string& utf8) {
  // Created once and kept for the whole run, since the sweep below calls this function thousands
  // of times. mbrtowc and wcwidth follow the current locale, so without the switch the count would
  // depend on how the test was started.
  static locale_t utf8_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  locale_t previous = uselocale(utf8_locale);
  std::mbstate_t state{};
  int columns = 0;
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) {
    wchar_t wc;
    size_t n = std::mbrtowc(&wc, p, static_cast<size_t>(end - p), &state);
    // mbrtowc returns 0 for a NUL and (size_t)-1 or -2 for a bad or cut-off sequence; as unsigned
    // values the last two exceed any remaining length. The result -1000 can never equal a cell
    // count of 1 or 2, so bad UTF-8 fails the comparison in the caller.
    if (n == 0 || n > static_cast<size_t>(end - p)) {
      columns = -1000;
      break;
    }
    // Adds 1 for each half of "┏━", which makes 2, and 2 at once for "総". A control character
    // would add -1, so callers pass printable glyphs only.
    columns += wcwidth(wc);
    p += n;
  }
  // The break above leads here too, so the thread's locale is restored after bad input as well.
  uselocale(previous);
  return columns;
}

// Switches LC_CTYPE for one test and puts it back.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : saved_(setlocale(LC_CTYPE, nullptr)) {
    setlocale(LC_CTYPE, name);
  }
  ~ScopedLocale() { setlocale(LC_CTYPE, saved_.c_str()); }

 private:
  std::string saved_;
};

// Probes both sides of each range limit: lead bytes are 0x81-0x9F and 0xE0-0xFC, with single-byte
// codes in the gap between them.
TEST(Sjis, byte_classes) {
  EXPECT_TRUE(is_lead_byte(0x81));
  EXPECT_TRUE(is_lead_byte(0x9F));
  EXPECT_TRUE(is_lead_byte(0xE0));
  EXPECT_TRUE(is_lead_byte(0xFC));
  EXPECT_FALSE(is_lead_byte(0x80));
  EXPECT_FALSE(is_lead_byte(0xA0));
  EXPECT_FALSE(is_lead_byte(0xB1));  // half-width katakana
  EXPECT_FALSE(is_lead_byte(0xFD));
  EXPECT_TRUE(is_trail_byte(0x40));
  // 0x5C is also the ASCII backslash, so a byte of that value is a character of its own only when
  // no lead byte stands before it.
  EXPECT_TRUE(is_trail_byte(0x5C));
  EXPECT_FALSE(is_trail_byte(0x7F));
  EXPECT_FALSE(is_trail_byte(0x3F));
  EXPECT_FALSE(is_trail_byte(0xFD));
  // A two-byte code does not always fill two cells: the 0x85 codes tested here take one, and under
  // lead 0x86 the change from one cell to two lies between trails 0x9E and 0x9F.
  EXPECT_EQ(cells_of(0x85, 0x40), 1);
  EXPECT_EQ(cells_of(0x85, 0xFC), 1);
  EXPECT_EQ(cells_of(0x86, 0x9E), 1);
  EXPECT_EQ(cells_of(0x86, 0x9F), 2);
  EXPECT_EQ(cells_of(0x86, 0xA2), 2);
  EXPECT_EQ(cells_of(0x91, 0x8D), 2);
}

// One character and its three renderings. A trail of 0 marks a single-byte character. The narrow
// form fills the character's cells with one-column glyphs, the wide form leaves ambiguous
// characters to take two columns by themselves, and the plain form is the bare character without
// padding.
struct GlyphCase {
  const char* label;
  uint8_t lead, trail;
  const char* narrow;
  const char* wide;
  const char* plain;  // char_utf8
};

// In narrow mode a box character with an arm to the right is continued by a line of that arm's
// weight, so 0x86 0xC2 gives "┠─" but 0x86 0xC5 gives "┣━"; one without such an arm gets a space.
// Codes with no character become "?" in one cell or the fullwidth "？" in two, which keeps the
// columns aligned, while char_utf8 gives U+FFFD for both.
TEST(Sjis, glyphs_of_the_characters_the_programs_show) {
  const GlyphCase cases[] = {
      {"light horizontal", 0x86, 0xA2, "──", "─", "─"},
      {"heavy horizontal", 0x86, 0xA3, "━━", "━", "━"},
      {"light vertical", 0x86, 0xA4, "│ ", "│", "│"},
      {"heavy vertical", 0x86, 0xA5, "┃ ", "┃", "┃"},
      {"dashed light", 0x86, 0xAA, "┈┈", "┈", "┈"},
      {"heavy down and right", 0x86, 0xB1, "┏━", "┏", "┏"},
      {"heavy down and left", 0x86, 0xB5, "┓ ", "┓", "┓"},
      {"heavy up and right", 0x86, 0xB9, "┗━", "┗", "┗"},
      {"heavy up and left", 0x86, 0xBD, "┛ ", "┛", "┛"},
      {"heavy vertical light right", 0x86, 0xC2, "┠─", "┠", "┠"},
      {"heavy vertical and right", 0x86, 0xC5, "┣━", "┣", "┣"},
      {"heavy vertical light left", 0x86, 0xCA, "┨ ", "┨", "┨"},
      {"heavy vertical and left", 0x86, 0xCD, "┫ ", "┫", "┫"},
      {"down light horizontal heavy", 0x86, 0xD1, "┯━", "┯", "┯"},
      {"up light horizontal heavy", 0x86, 0xD9, "┷━", "┷", "┷"},
      {"light cross", 0x86, 0xDE, "┼─", "┼", "┼"},
      {"light vertical heavy horizontal", 0x86, 0xE1, "┿━", "┿", "┿"},
      {"heavy cross, end of the classic set", 0x86, 0xED, "╋━", "╋", "╋"},
      {"neutral dashed: one column in both modes", 0x86, 0xEE, "╌╌", "╌╌", "╌"},
      {"double down and right", 0x86, 0xF6, "╔═", "╔", "╔"},
      {"up arrow", 0x81, 0xAA, "↑ ", "↑", "↑"},
      {"down arrow", 0x81, 0xAB, "↓ ", "↓", "↓"},
      {"wave dash is fullwidth", 0x81, 0x60, "～", "～", "～"},
      {"kanji", 0x91, 0x8D, "総", "総", "総"},
      {"kanji with trail 0x5C", 0x95, 0x5C, "表", "表", "表"},
      {"hiragana", 0x82, 0xA0, "あ", "あ", "あ"},
      {"katakana", 0x83, 0x74, "フ", "フ", "フ"},
      {"ambiguous circle", 0x81, 0x9B, "○ ", "○", "○"},
      {"NEC row 13", 0x87, 0x40, "① ", "①", "①"},
      {"IBM extension", 0xFA, 0x5C, "纊", "纊", "纊"},
      {"JIS row 8 box", 0x84, 0x9F, "──", "─", "─"},
      {"one-cell graphic 0x85", 0x85, 0x40, "?", "?", "\xef\xbf\xbd"},
      {"one-cell graphic 0x86", 0x86, 0x50, "?", "?", "\xef\xbf\xbd"},
      {"two-cell code without a character", 0x86, 0xA0, "？", "？", "\xef\xbf\xbd"},
      {"user-defined character", 0xF0, 0x40, "？", "？", "\xef\xbf\xbd"},
      {"undefined row", 0xEB, 0x40, "？", "？", "\xef\xbf\xbd"},
      {"ASCII", 'A', 0, "A", "A", "A"},
      {"backslash stays ASCII", 0x5C, 0, "\\", "\\", "\\"},
      {"half-width katakana", 0xB1, 0, "ｱ", "ｱ", "ｱ"},
      {"half-width first", 0xA1, 0, "｡", "｡", "｡"},
      {"single 0x80", 0x80, 0, "?", "?", "\xef\xbf\xbd"},
      {"single 0xA0", 0xA0, 0, "?", "?", "\xef\xbf\xbd"},
      {"single 0xFD", 0xFD, 0, "?", "?", "\xef\xbf\xbd"},
      {"control byte", 0x1B, 0, "\x1b", "\x1b", "\x1b"},
  };
  for (const GlyphCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(glyph_utf8(c.lead, c.trail, W::NARROW), c.narrow);
    EXPECT_EQ(glyph_utf8(c.lead, c.trail, W::WIDE), c.wide);
    EXPECT_EQ(char_utf8(c.lead, c.trail), c.plain);
  }
}

// The alignment rule for all pairs: a narrow glyph must be exactly as wide as the cells its code
// takes, or everything to its right on the line would shift.
TEST(Sjis, every_narrow_glyph_takes_as_many_columns_as_cells) {
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!is_lead_byte(static_cast<uint8_t>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!is_trail_byte(static_cast<uint8_t>(trail))) continue;
      auto l = static_cast<uint8_t>(lead), t = static_cast<uint8_t>(trail);
      std::string glyph = glyph_utf8(l, t, W::NARROW);
      // ASSERT stops at the first mismatch; a fault in a whole row would otherwise print a failure
      // for every trail byte.
      ASSERT_EQ(narrow_columns(glyph), cells_of(l, t)) << std::hex << lead << trail << " " << glyph;
    }
  }
  // Starts at 0x20 because control bytes come out unchanged and have no column width; 0x7F is left
  // out for the same reason, and lead bytes because they are no character alone.
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F || is_lead_byte(static_cast<uint8_t>(b))) continue;
    ASSERT_EQ(narrow_columns(glyph_utf8(static_cast<uint8_t>(b), 0, W::NARROW)), 1) << b;
  }
}

// What to draw when only the first of a glyph's two columns fits. A narrow pair such as "┏━" can
// be cut to "┏", but a glyph that is itself two columns wide cannot be halved and becomes a space.
// 0x86 0xEE is two one-column glyphs even in wide mode, so it still yields its left one.
TEST(Sjis, left_column_of_a_glyph_at_the_terminal_edge) {
  EXPECT_EQ(glyph_left_column_utf8(0x86, 0xB1, W::NARROW), "┏");
  EXPECT_EQ(glyph_left_column_utf8(0x81, 0xAA, W::NARROW), "↑");
  EXPECT_EQ(glyph_left_column_utf8(0x86, 0xB1, W::WIDE), " ");
  EXPECT_EQ(glyph_left_column_utf8(0x91, 0x8D, W::NARROW), " ");
  EXPECT_EQ(glyph_left_column_utf8(0x86, 0xEE, W::WIDE), "╌");
}

struct TextCase {
  const char* label;
  std::string sjis;
  std::string narrow;
};

// A lead byte with no valid trail uses up only itself: in "\x81 x" it becomes "?" and the space is
// then read as a character of its own. Line ends and escape sequences must pass untouched, since
// the text may carry terminal commands.
TEST(Sjis, text_to_utf8) {
  const TextCase cases[] = {
      {"mixed line", "  \x86\xa5 \x91\x8d  \x8c\x76 \x86\xa4", "  ┃  総  計 │ "},
      {"controls and escapes pass", "\x1b[2J\n\r\a\b\t", "\x1b[2J\n\r\a\b\t"},
      {"lead byte before a byte that cannot follow it", "\x81 x", "? x"},
      {"lead byte before a control", "\x91\n", "?\n"},
      {"lead byte at the end is dropped", "ab\x91", "ab"},
      {"invalid single bytes", "\x80\xa0\xfd\xfe\xff", "?????"},
      {"half-width kana", "\xb1\xb2\xdf", "ｱｲﾟ"},
      {"arrows in the key help", "[\x81\xaa] [\x81\xab]", "[↑ ] [↓ ]"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(to_utf8(c.sjis, W::NARROW), c.narrow);
  }
  // Wide mode adds no padding: three codes give three characters, where narrow mode would give six
  // columns of text.
  EXPECT_EQ(to_utf8("\x86\xb1\x86\xa3\x81\xaa", W::WIDE), "┏━↑");
}

// U+FFFD, as plain_utf8 writes a byte that is no character.
const std::string REPLACED = "\xEF\xBF\xBD";

// Unlike to_utf8, this form never pads, so 0x86 0xA2 becomes one "─" and not two, and a lead byte
// at the end is replaced instead of dropped. Each byte that is no character gives its own U+FFFD.
TEST(Sjis, plain_utf8_decodes_pairs_kana_and_box_characters_and_replaces_the_rest) {
  struct Case {
    const char* label;
    std::string text;
    std::string utf8;
  } cases[] = {
      {"ascii, backslash included", "a\\b\"", "a\\b\""},
      {"a kanji", "\x94\x4C.tqv", "\xE7\x8C\xAB.tqv"},
      {"half-width kana", "\xB1", "\xEF\xBD\xB1"},
      {"a box character", "\x86\xA2", "\xE2\x94\x80"},
      {"bytes that are no character", "\x80\xA0\xFD\xFF",
       REPLACED + REPLACED + REPLACED + REPLACED},
      {"a lead byte at the end", "ab\x94", "ab" + REPLACED},
      {"a lead byte before a byte that cannot follow it", "\x94\x20x", REPLACED + " x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(plain_utf8(c.text), c.utf8);
  }
}

// Pieces may split a pair anywhere. The second feed completes 0x91 0x8D as "総" and holds 0x86,
// which joins 0xB1 in the third. A new width applies to what is fed afterwards. finish() turns a
// held lead byte into "?" and clears it, so a second call returns nothing.
TEST(Sjis, stream_decoder_holds_a_lead_byte_between_pieces) {
  StreamDecoder decoder(W::NARROW);
  EXPECT_EQ(decoder.feed("a\x91"), "a");
  EXPECT_EQ(decoder.feed("\x8d\x86"), "総");
  EXPECT_EQ(decoder.feed("\xb1"), "┏━");
  decoder.set_width(W::WIDE);
  EXPECT_EQ(decoder.feed("\x86\xb1"), "┏");
  EXPECT_EQ(decoder.feed("\x91"), "");
  EXPECT_EQ(decoder.finish(), "?");
  EXPECT_EQ(decoder.finish(), "");
}

struct EncodeCase {
  const char* label;
  std::string utf8;
  std::string sjis;
};

// Some characters have several Shift-JIS codes, and the expected bytes fix which one wins. "┏"
// could also be written with its row 8 code, but must become 0x86 0xB1.
TEST(Sjis, utf8_to_sjis) {
  const EncodeCase cases[] = {
      {"ASCII", "tovix.ini", "tovix.ini"},
      {"kanji", "総計", "\x91\x8d\x8c\x76"},
      {"box characters go to the PC-98 row", "┏━┓", "\x86\xb1\x86\xa3\x86\xb5"},
      {"last of the box row", "╚", "\x86\xfc"},
      {"half-width katakana", "ｱ", "\xb1"},
      {"wave dash", "～", "\x81\x60"},
      {"arrows", "↑↓", "\x81\xaa\x81\xab"},
      {"duplicate: JIS X 0208 before NEC row 13", "∵", "\x81\xe6"},
      {"duplicate: NEC row 13 before IBM", "Ⅰ", "\x87\x54"},
      {"duplicate: IBM before NEC-selected IBM", "ⅰ", "\xfa\x40"},
      {"duplicate: not sign", "￢", "\x81\xca"},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(from_utf8(c.utf8), std::optional<std::string>(c.sjis));
  }
  // One character that cannot be encoded fails the whole string: "café" gives nullopt, not "caf".
  // The third field is not looked at here.
  const EncodeCase failures[] = {
      {"accented letter", "caf\xc3\xa9", ""},
      {"emoji", "\xf0\x9f\x98\x80", ""},
      {"box character past the PC-98 row", "╛", ""},
      {"truncated sequence", "\xe7\xb7", ""},
      {"overlong slash", "\xc0\xaf", ""},
      {"surrogate", "\xed\xa0\x80", ""},
      {"stray continuation byte", "\x80", ""},
  };
  for (const EncodeCase& c : failures) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(from_utf8(c.utf8), std::nullopt);
  }
}

// Compares decoded characters, not bytes, because duplicates may come back under another code:
// 0x84 0x9F and 0x86 0xA2 both stand for "─", and only one of them can be the answer.
TEST(Sjis, every_character_survives_a_round_trip) {
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!is_lead_byte(static_cast<uint8_t>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      auto l = static_cast<uint8_t>(lead), t = static_cast<uint8_t>(trail);
      // decode returns 0 for a pair without a character; such pairs have nothing to convert back.
      if (!is_trail_byte(t) || decode(l, t) == 0) continue;
      std::optional<std::string> back = from_utf8(char_utf8(l, t));
      ASSERT_TRUE(back.has_value()) << std::hex << lead << trail;
      // Both bytes are indexed below, so the size has to be settled first.
      ASSERT_EQ(back->size(), 2u);
      EXPECT_EQ(decode(static_cast<uint8_t>((*back)[0]), static_cast<uint8_t>((*back)[1])),
                decode(l, t));
    }
  }
}

// A name in each kind of locale: UTF-8 and C (taken as UTF-8) convert,
// EUC-JP converts from its own set, Shift-JIS stays as it is.
TEST(Sjis, from_locale_converts_from_the_locales_set) {
  SKIP_WITHOUT_JAPANESE_LOCALES();
  struct Case {
    test_support::LocaleKind kind;
    std::string name, shown;
  };
  using test_support::LocaleKind;
  // A character missing from Shift-JIS gives one "?" however many bytes it has, so the four-byte
  // emoji counts once, and a bad byte gives one "?" without swallowing the "b" after it. The
  // literals are split after \xff because the hex escape would otherwise take in the "b". In the
  // Shift-JIS locale even the invalid 0xFF stays.
  const Case cases[] = {
      {LocaleKind::UTF8, "1998.tbl", "1998.tbl"},
      {LocaleKind::UTF8, "総計.tqv", "\x91\x8d\x8c\x76.tqv"},
      {LocaleKind::UTF8, "caf\xc3\xa9-\xf0\x9f\x98\x80", "caf?-?"},
      {LocaleKind::UTF8,
       "a\xff"
       "b",
       "a?b"},
      {LocaleKind::C, "総計.tqv", "\x91\x8d\x8c\x76.tqv"},
      {LocaleKind::C,
       "a\xff"
       "b",
       "a?b"},
      {LocaleKind::EUC_JP, "\xc1\xed\xb7\xd7.tqv", "\x91\x8d\x8c\x76.tqv"},
      {LocaleKind::EUC_JP,
       "a\xff"
       "b",
       "a?b"},
      {LocaleKind::SHIFT_JIS, "\x91\x8d\xff.tqv", "\x91\x8d\xff.tqv"},
  };
  for (const Case& c : cases) {
    const test_support::TestLocale locale = test_support::test_locale(c.kind);
    test_support::ScopedCtype ctype(locale.name);
    // from_locale reads the locale in force, so a failed switch would test the wrong character
    // set.
    ASSERT_TRUE(ctype.ok()) << locale.label;
    EXPECT_EQ(locale_is_utf8(), c.kind == LocaleKind::UTF8 || c.kind == LocaleKind::C)
        << locale.label;
    EXPECT_EQ(from_locale(c.name), c.shown) << locale.label << " " << c.name;
  }
}

// Shift-JIS characters that the JIS mapping and code page 932 give different
// Unicode forms: typed text in either form becomes the one code, and output
// keeps the code page 932 form.
TEST(Sjis, typed_text_takes_both_unicode_forms) {
  struct Case {
    const char* jis;
    const char* microsoft;
    std::string code;
  };
  const Case cases[] = {
      {"〜", "～", "\x81\x60"},
      {"−", "－", "\x81\x7c"},
      {"‖", "∥", "\x81\x61"},
      {"¬", "￢", "\x81\xca"},
      {"—", "―", "\x81\x5c"},
      {"¢", "￠", "\x81\x91"},
      {"£", "￡", "\x81\x92"},
      // The yen sign and the overline of a Japanese DOS are single bytes;
      // output keeps the backslash and the tilde.
      {"¥", "\\", "\\"},
      {"‾", "~", "~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jis);
    EXPECT_EQ(from_utf8(c.jis), c.code);
    EXPECT_EQ(from_utf8(c.microsoft), c.code);
    // The way back has one answer, the second form. The yen and overline rows have one-byte codes,
    // hence the trail of 0 for them.
    EXPECT_EQ(char_utf8(static_cast<uint8_t>(c.code[0]),
                        c.code.size() == 2 ? static_cast<uint8_t>(c.code[1]) : 0),
              c.microsoft);
  }
  // The yen sign turns into a backslash in mid-string as well, next to two-byte characters.
  EXPECT_EQ(from_utf8("C:\\TMP¥一時"), "C:\\TMP\\\x88\xea\x8e\x9e");
}

std::string fixture(const std::string& name) {
  return test_support::read_file(std::string(FIXTURE_DIR) + "/platform/" + name);
}

// Runs a shell command line; its standard output and exit status.
std::pair<std::string, int> run(const std::string& command) {
  std::string output;
  // popen hands the line to sh, which is why callers can use redirections, pipes, cd and variable
  // assignments in front of the tool.
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = pclose(pipe);
  // A command ended by a signal has no exit status and gives -1, which no case expects. For a
  // pipeline the status is that of its last command.
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(Sjis2Utf8, prints_a_table_file_lined_up_as_on_the_screen) {
  const std::string tool = std::string(TOOLS_BIN_DIR) + "/sjis2utf8";
  const std::string table = std::string(FIXTURE_DIR) + "/platform/table.tbl";
  EXPECT_EQ(run(tool + " --width=narrow " + table), std::make_pair(fixture("table_narrow.txt"), 0));
  EXPECT_EQ(run(tool + " --width=wide " + table), std::make_pair(fixture("table_wide.txt"), 0));
  // Without a file name the tool reads standard input, and the variable takes the place of the
  // option. Set but empty, as in the next check, it gives the narrow form.
  EXPECT_EQ(run("TOVIX_AMBIGUOUS_WIDTH=wide " + tool + " < " + table),
            std::make_pair(fixture("table_wide.txt"), 0));
  EXPECT_EQ(run("TOVIX_AMBIGUOUS_WIDTH= " + tool + " - < " + table),
            std::make_pair(fixture("table_narrow.txt"), 0));
  // A file that cannot be read is reported; the others are still printed.
  auto [output, status] =
      run("TOVIX_AMBIGUOUS_WIDTH= " + tool + " /nonexistent/x.tbl " + table + " 2>/dev/null");
  EXPECT_EQ(output, fixture("table_narrow.txt"));
  EXPECT_EQ(status, 1);
  // Status 2 marks a bad command line, as opposed to 1 for a file that could not be read.
  EXPECT_EQ(run(tool + " --width=double " + table + " 2>/dev/null").second, 2);
  // CR LF becomes LF; a lone CR stays; a lead byte at the end shows as "?".
  EXPECT_EQ(run("printf 'a\\r\\nb\\rc\\r\\n\\221' | " + tool).first, "a\nb\rc\n?");
}

TEST(Sjis2Utf8, takes_names_that_start_with_a_dash_and_the_usual_options) {
  const std::string tool = std::string(TOOLS_BIN_DIR) + "/sjis2utf8";
  test_support::TempDir dir;
  // A year above 32767 gives such a name; "--width=wide" as a file stays an option.
  dir.write("-29256.tbl", fixture("table.tbl"));
  dir.write("--width=wide", "not read");
  // Changing into the directory lets the names be given bare, so that they really start with a
  // dash. The empty variable shields the cases from a width set in the caller's environment.
  const std::string in_dir = "cd " + dir.path() + " && TOVIX_AMBIGUOUS_WIDTH= " + tool;
  const std::string narrow = fixture("table_narrow.txt");
  struct Case {
    const char* arguments;
    std::string output;
    int status;
  } cases[] = {
      {" -29256.tbl", narrow, 0},
      {" -- -29256.tbl", narrow, 0},
      {" -- --width=wide", "not read", 0},
      {" --width=wide -- -29256.tbl", fixture("table_wide.txt"), 0},
      {" -- - < -29256.tbl", narrow, 0},
      {" -29255.tbl 2>/dev/null", "", 2},
      {" -- -29255.tbl 2>/dev/null", "", 1},
      {" --version", "sjis2utf8 (tovix tools) " + std::string(TOVIX_VERSION) + "\n", 0},
  };
  // The missing -29255.tbl shows how names are told from options: without "--" it matches no file
  // and is refused as an option with status 2, while after "--" it is a name that cannot be
  // opened, status 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(in_dir + c.arguments), std::make_pair(c.output, c.status));
  }
  // --help wins over the bad argument after it, which alone would give status 2.
  auto [help, status] = run(in_dir + " --help -29255.tbl");
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(help.starts_with("Usage: sjis2utf8 [--width=narrow|wide] [--] [FILE...]\n")) << help;
  EXPECT_NE(help.find("--version"), std::string::npos) << help;
}

}  // namespace
}  // namespace platform::sjis
