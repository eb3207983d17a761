// The four prompts and the line editor, fed key sequences and lines through a
// fake console: what each shows and what it stores.
#include "setup/prompts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_console.h"
#include "support/sjis_text.h"

namespace {

using test_support::sjis;

// Has no line break, so a repeated question joins straight onto whatever was shown before it.
constexpr const char* PROMPT = "Q?";

// One row for the prompts that work on a number. field is the value before the call, from which
// the hint and the RET default come, and stored is the value after it. keys_left proves that a
// prompt stops reading at its answer.
struct KeyCase {
  const char* label;
  int16_t field;
  std::string keys;
  std::string shown;  // after the prompt text
  int16_t stored;
  std::string keys_left;
};

// Yes is stored as 1 and no as 2, and the hint capitalises the current one. In the row of dropped
// keys eight bytes pass without a trace before Y answers. With "xyz", x is dropped, y stores 1 and
// z is left for the next prompt.
TEST(Prompts, yes_no_takes_y_n_and_ret_and_drops_every_other_key) {
  const KeyCase cases[] = {
      {"RET keeps no", 2, "\r", "  <y/No> : NO\n", 2, ""},
      {"y gives yes", 2, "y", "  <y/No> : YES\n", 1, ""},
      {"Y gives yes", 2, "Y", "  <y/No> : YES\n", 1, ""},
      {"N gives no", 1, "N", "  <Yes/n> : NO\n", 2, ""},
      {"n gives no", 1, "n", "  <Yes/n> : NO\n", 2, ""},
      {"RET keeps yes", 1, "\r", "  <Yes/n> : YES\n", 1, ""},
      {"digits, ESC, Ctrl-C, LF, space dropped silently", 2, "1\x1b\x03\n \x7fq\bY",
       "  <y/No> : YES\n", 1, ""},
      {"the key after the answer stays unread", 1, "nY\r", "  <Yes/n> : NO\n", 2, "Y\r"},
      {"end of input counts as RET", 1, "", "  <Yes/n> : YES\n", 1, ""},
      {"end of input after unknown keys", 2, "xyz", "  <y/No> : YES\n", 1, "z"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.label);
    FakeConsole fake(c.keys);
    PromptContext prompts(fake.console());
    int16_t field = c.field;
    prompts.ask_yes_no(PROMPT, field);
    // The whole transcript is compared, so the echo of a dropped key would fail the row.
    EXPECT_EQ(fake.transcript(), PROMPT + c.shown);
    EXPECT_EQ(field, c.stored);
    EXPECT_EQ(fake.keys_left(), c.keys_left);
  }
}

// The stored values are 0 for NORMAL, 1 for EXTRA and 2 for NO USE. The hint spells out the
// current one and shortens the others to a letter: 0 gives <Normal/e/n>, 2 gives <o/e/NO>. NORMAL
// is chosen with o, as n already means NO USE.
TEST(Prompts, mode_takes_o_e_n_and_ret) {
  // The literal ending in \x1b is split before e because a hex escape swallows every hex digit
  // that follows, and e is one.
  const KeyCase cases[] = {
      {"hint of EXTRA, n gives NO USE", 1, "n", "  <o/Extra/n> : NO USE\n", 2, ""},
      {"o gives NORMAL", 1, "o", "  <o/Extra/n> : NORMAL\n", 0, ""},
      {"O gives NORMAL", 2, "O", "  <o/e/NO> : NORMAL\n", 0, ""},
      {"E gives EXTRA", 0, "E", "  <Normal/e/n> : EXTRA\n", 1, ""},
      {"RET keeps NORMAL", 0, "\r", "  <Normal/e/n> : NORMAL\n", 0, ""},
      {"RET keeps NO USE", 2, "\r", "  <o/e/NO> : NO USE\n", 2, ""},
      {"y, digits and Ctrl-C dropped", 1,
       "y1\x03\x1b"
       "e",
       "  <o/Extra/n> : EXTRA\n", 1, ""},
      {"end of input counts as RET", 2, "", "  <o/e/NO> : NO USE\n", 2, ""},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.label);
    FakeConsole fake(c.keys);
    PromptContext prompts(fake.console());
    int16_t field = c.field;
    prompts.ask_mode(PROMPT, field);
    EXPECT_EQ(fake.transcript(), PROMPT + c.shown);
    EXPECT_EQ(field, c.stored);
    EXPECT_EQ(fake.keys_left(), c.keys_left);
  }
}

// The function number prompt as the question of F8 shows it (field 9 shows 10).
std::string f8(const std::string& after) {
  // The 10 is fixed, so this fits just the rows whose field starts at 9. No line break follows the
  // answer, since RET is not echoed.
  return std::string(PROMPT) + "  <10/?(help)> : " + after;
}

// Opens with a line break because the cursor is still on the question's line, and ends without
// one, so the repeated question follows directly.
std::string function_table() {
  return "\n" + sjis(
                    "  Tovix Function key 機能番号 : \n"
                    "   1:Tovixフォーマットセーブ , 10:優先付ソート\n"
                    "   2:CSVフォーマットセーブ   , 11:レコードデリート\n"
                    "   3:TeX フォーマットセーブ  , 12:レコードインサート\n"
                    "   4:TXTフォーマットセーブ   , 13:検索後一覧モード\n"
                    "   5:CRDフォーマットセーブ   , 14:全検索\n"
                    "   6:Tovixフォーマットロード , 15:前方への単純検索\n"
                    "   7:CSVフォーマットロード   , 16:後方への単純検索\n"
                    "   8:Tovixフォーマットマージ , 17:Tovix終了\n"
                    "   9:CSVフォーマットマージ");
}

std::string invalid() { return sjis("\n機能番号が不正です。"); }

// Typed numbers run from 1 to 17 and are stored as 0 to 16. For 18, RET brings the refusal and the
// question again, still with <10> because the field keeps its 9; then 3 stores 2. Help depends on
// the first character, so ?12 shows the table while a blank before ? is refused. Reading stops at
// the first character that is no digit, which makes 5a a 5.
TEST(Prompts, function_number_shows_plus_one_stores_minus_one_and_checks_the_range) {
  // Rows with a second RET need it to answer the repeated question. Where 12 is erased, each
  // backspace echoes back, blank, back, and RET on the empty text then shows the default 10.
  const KeyCase cases[] = {
      {"RET echoes the default and keeps it", 9, "\r", f8("10"), 9, ""},
      {"14 stores 13", 9, "14\r", f8("14"), 13, ""},
      {"1 stores 0", 9, "1\r", f8("1"), 0, ""},
      {"17 stores 16", 9, "17\r", f8("17"), 16, ""},
      {"? shows the table and asks again", 9, "?\r\r", f8("?") + function_table() + f8("10"), 9,
       ""},
      {"? followed by other keys shows the table", 9, "?12\r5\r",
       f8("?12") + function_table() + f8("5"), 4, ""},
      {"0 is refused", 9, "0\r\r", f8("0") + invalid() + f8("10"), 9, ""},
      {"18 is refused", 9, "18\r3\r", f8("18") + invalid() + f8("3"), 2, ""},
      {"-1 is refused", 9, "-1\r\r", f8("-1") + invalid() + f8("10"), 9, ""},
      {"a sign alone is refused", 9, "+\r\r", f8("+") + invalid() + f8("10"), 9, ""},
      {"a blank alone is refused", 9, " \r\r", f8(" ") + invalid() + f8("10"), 9, ""},
      {"a blank before ? is no help", 9, " ?\r\r", f8(" ?") + invalid() + f8("10"), 9, ""},
      {"a space before 7 gives 7", 9, " 7\r", f8(" 7"), 6, ""},
      {"a plus before 7 gives 7", 9, "+7\r", f8("+7"), 6, ""},
      {"5 and a letter give 5", 9, "5a\r", f8("5a"), 4, ""},
      {"only three keys: 1234 is 123, refused", 9, "1234\r\r", f8("123") + invalid() + f8("10"), 9,
       ""},
      {"all erased is the default", 9, "12\b\b\r", f8("12\b \b\b \b10"), 9, ""},
      {"Ctrl-C is a key it does not know: dropped", 9, "\x03\r", f8("10"), 9, ""},
      {"end of input is RET", 9, "", f8("10"), 9, ""},
      {"end of input ends the typed text", 9, "2", f8("2"), 1, ""},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.label);
    FakeConsole fake(c.keys);
    PromptContext prompts(fake.console());
    int16_t field = c.field;
    prompts.ask_number(PROMPT, field, FUNCTION_NUMBER);
    EXPECT_EQ(fake.transcript(), c.shown);
    EXPECT_EQ(field, c.stored);
    EXPECT_EQ(fake.keys_left(), c.keys_left);
  }
}

// The number is stored as typed, without the minus one. A text with no digits counts as 0 and does
// not keep the old value: from 7, both ? and ab store 0. Only an empty text keeps it, echoing it
// with its sign.
TEST(Prompts, plain_number_stores_what_it_reads_with_no_help_and_no_range) {
  // For the rows that start from 0; the others spell out their own hint.
  const std::string p = std::string(PROMPT) + "  <0> : ";
  const KeyCase cases[] = {
      {"RET echoes and keeps 0", 0, "\r", p + "0", 0, ""},
      {"RET echoes and keeps -5", -5, "\r", std::string(PROMPT) + "  <-5> : -5", -5, ""},
      {"-5", 0, "-5\r", p + "-5", -5, ""},
      {"999", 0, "999\r", p + "999", 999, ""},
      {"-99", 0, "-99\r", p + "-99", -99, ""},
      {"1234 keeps three keys", 0, "1234\r", p + "123", 123, ""},
      {"? stores 0", 7, "?\r", std::string(PROMPT) + "  <7> : ?", 0, ""},
      {"no digits store 0", 7, "ab\r", std::string(PROMPT) + "  <7> : ab", 0, ""},
      {"0", 7, "0\r", std::string(PROMPT) + "  <7> : 0", 0, ""},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.label);
    FakeConsole fake(c.keys);
    PromptContext prompts(fake.console());
    int16_t field = c.field;
    prompts.ask_number(PROMPT, field, PLAIN_NUMBER);
    EXPECT_EQ(fake.transcript(), c.shown);
    EXPECT_EQ(field, c.stored);
    EXPECT_EQ(fake.keys_left(), c.keys_left);
  }
}

// Here ? is ordinary text without digits, so no table appears and 3 becomes 0.
TEST(Prompts, any_kind_but_function_number_behaves_as_plain) {
  FakeConsole fake("?\r");
  PromptContext prompts(fake.console());
  int16_t field = 3;
  prompts.ask_number(PROMPT, field, static_cast<NumberKind>(0));
  EXPECT_EQ(fake.transcript(), std::string(PROMPT) + "  <3> : ?");
  EXPECT_EQ(field, 0);
}

// capacity counts the terminator, so 4 leaves room for three bytes. echoed and text differ once
// something is erased, because the echo keeps the erased characters and the bytes that wiped them.
struct EditCase {
  const char* label;
  int capacity;
  std::string keys;
  std::string echoed;
  std::string text;
};

TEST(Prompts, edit_line_keeps_within_its_capacity_and_erases_whole_characters) {
  const std::string a = "\x82\xa0";    // あ, two cells
  const std::string hyo = "\x95\x5c";  // 表, whose second byte is a backslash
  // Two bytes but one column, so erasing it echoes a single back, blank, back.
  const std::string one_cell = "\x85\x40";
  // A character goes in whole or not at all: after ab one byte is free, so both bytes of あ are
  // dropped and c still fits. A lead byte waits for its partner. If a control byte, RET, backspace
  // or the end of input comes first, it vanishes without echo, while RET and backspace still do
  // their work: 7, 0x82, backspace, 8 leaves 8.
  const EditCase cases[] = {
      {"three single bytes", 4, "abc\r", "abc", "abc"},
      {"the fourth is dropped", 4, "abcd\r", "abc", "abc"},
      {"double-byte then single", 4, hyo + "x\r", hyo + "x", hyo + "x"},
      {"double-byte then two singles: second dropped", 4, hyo + "xy\r", hyo + "x", hyo + "x"},
      {"double-byte at k=2 dropped whole", 4, "ab" + a + "c\r", "abc", "abc"},
      {"two double-byte: the second dropped whole", 4, a + a + "z\r", a + "z", a + "z"},
      {"backspace at the start is dropped", 4, "\b\bq\r", "q", "q"},
      {"backspace erases a double-byte character, two cells", 4, "1" + a + "\b2\r",
       "1" + a + "\b\b  \b\b2", "12"},
      {"backspace erases a one-cell double-byte character", 4, one_cell + "\b\r",
       one_cell + "\b \b", ""},
      {"backspace after a trail byte 0x5C erases the pair", 4, hyo + "\b\r", hyo + "\b\b  \b\b",
       ""},
      {"capacity 1 takes nothing", 1, "ab\r", "", ""},
      {"RET is not echoed", 4, "7\r", "7", "7"},
      // Control bytes are keys it does not know, from a terminal and a pipe
      // alike: ESC, Tab, LF, Ctrl-C, DEL and the bytes of the cursor keys
      // (up is 0x0B) are neither stored nor echoed.
      {"control bytes are dropped", 4,
       "\x1b"
       "3\t\n\x03\x7f\x0b\x01"
       "4\r",
       "34", "34"},
      {"ESC 3 RET is 3", 4,
       "\x1b"
       "3\r",
       "3", "3"},
      {"a lead byte before a control byte goes with it", 4,
       "\x82\x1b"
       "5\r",
       "5", "5"},
      {"a lead byte before RET ends the text without it", 4, "7\x82\r", "7", "7"},
      {"a lead byte before backspace erases the key before it", 4,
       "7\x82\b"
       "8\r",
       "7\b \b8", "8"},
      {"a lead byte at the end of input is dropped", 4, "7\x82", "7", "7"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.label);
    FakeConsole fake(c.keys);
    PromptContext prompts(fake.console());
    // Two header bytes and 256 after them, as many as a one-byte capacity could ever need.
    char buffer[258];
    // With this filler a length or terminator that edit_line failed to write cannot pass by chance
    // as a zero.
    std::memset(buffer, 'Z', sizeof buffer);
    // The limit goes in through byte 0, the length comes back in byte 1 and the text starts at
    // byte 2.
    buffer[0] = static_cast<char>(c.capacity);
    const char* text = prompts.edit_line(buffer);
    EXPECT_EQ(text, buffer + 2);
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_EQ(static_cast<unsigned char>(buffer[1]), c.text.size());
    EXPECT_EQ(fake.transcript(), c.echoed);
    // RET is consumed with the line, so it cannot answer the next prompt by accident.
    EXPECT_EQ(fake.keys_left(), "");
  }
}

struct TextCase {
  const char* label;
  std::deque<std::string> lines;
  bool utf8;
  std::string shown;
  std::string stored;
};

// The limit of 79 bytes is measured after conversion: the forty kana are 120 bytes in UTF-8 and 80
// in Shift-JIS, one too many. A refused line shows its reason and the question again, and the next
// line is taken in its place.
TEST(Prompts, ask_text_stores_the_line_as_shift_jis_or_asks_again) {
  const std::string p = std::string(PROMPT) + "  : ";
  const std::string too_long = sjis("  長すぎます(79バイトまで)。\n");
  const std::string unconvertible = sjis("  Shift-JISで表せない文字は使えません。\n");
  const std::string b79(79, 'b');
  // 39 characters of two bytes make 78, so one single byte still fits and one more pair reaches
  // 80.
  const std::string kanji39 = [] {
    std::string s;
    for (int i = 0; i < 39; ++i) s += "\x95\x5c";
    return s;
  }();
  const TextCase cases[] = {
      {"a path", {"A:\\TMP"}, false, p, "A:\\TMP"},
      {"an empty line is the empty string", {""}, false, p, ""},
      {"the CR before the LF is not stored", {"A:\\X\r"}, false, p, "A:\\X"},
      {"79 bytes fill the field", {b79}, false, p, b79},
      {"80 bytes are asked again", {b79 + "b", "C"}, false, p + too_long + p, "C"},
      {"39 double-byte and one single fit", {kanji39 + "x"}, false, p, kanji39 + "x"},
      {"40 double-byte are asked again", {kanji39 + "\x95\x5c", ""}, false, p + too_long + p, ""},
      {"from a pipe the bytes are as they are", {"\x95\x5c\xff"}, false, p, "\x95\x5c\xff"},
      {"a zero byte ends the text", {std::string("ab\0cd", 5)}, false, p, "ab"},
      {"UTF-8 is stored as Shift-JIS", {"A:\\表"}, true, p, "A:\\\x95\x5c"},
      {"UTF-8 beyond Shift-JIS is asked again",
       {"\xf0\x9f\x98\x80", "D"},
       true,
       p + unconvertible + p,
       "D"},
      {"invalid UTF-8 is asked again", {"\xff", "E"}, true, p + unconvertible + p, "E"},
      {"80 Shift-JIS bytes typed as UTF-8 are asked again",
       {"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらり", "F"},
       true,
       p + too_long + p,
       "F"},
      // The console gives a line longer than it holds cut, maybe inside a
      // character: too long, not unconvertible.
      {"a line the console cut is too long",
       {std::string(1025, 'a') + "\xe8\xa1", "G"},
       true,
       p + too_long + p,
       "G"},
      {"a zero byte before the cut still ends the text",
       {"ab" + std::string(2000, '\0'), ""},
       false,
       p,
       "ab"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.label);
    FakeConsole fake("", c.lines, c.utf8);
    PromptContext prompts(fake.console());
    DirField field;
    // Filled so that the zeros checked below must have been written by ask_text.
    std::memset(field, 'x', sizeof field);
    prompts.ask_text(PROMPT, field);
    EXPECT_EQ(fake.transcript(), c.shown);
    EXPECT_EQ(std::string(field), c.stored);
    // The field is zeroed to its end, not just terminated, so no older text stays behind the new
    // one. ASSERT ends the test at the first wrong byte instead of reporting each of them.
    for (size_t at = c.stored.size(); at < DIR_FIELD_SIZE; ++at) {
      ASSERT_EQ(field[at], '\0') << "byte " << at;
    }
  }
}

// In the second round the refused line uses up the queue, so the repeated question meets the end
// of input. Neither the 80 bytes nor a part of them may have reached the field by then.
TEST(Prompts, ask_text_at_the_end_of_input_leaves_the_field_as_it_was) {
  for (const bool after_refusal : {false, true}) {
    SCOPED_TRACE(after_refusal ? "after a refused line" : "at once");
    FakeConsole fake("", after_refusal ? std::deque<std::string>{std::string(80, 'y')}
                                       : std::deque<std::string>{});
    PromptContext prompts(fake.console());
    DirField field = "OLD";
    prompts.ask_text(PROMPT, field);
    EXPECT_STREQ(field, "OLD");
  }
}

}  // namespace
