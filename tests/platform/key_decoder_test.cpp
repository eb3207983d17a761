// The terminal byte strings of each key, as the decoder must read them.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::keys::decode;
using platform::keys::Decoded;
using platform::keys::DecodeOptions;
using platform::keys::Pc98Key;

// One key as some terminal sends it. bytes must hold exactly one whole sequence: the tests compare
// its size with the decoded length and also cut it at each inner position.
struct KeyCase {
  const char* label;
  std::string bytes;
  Pc98Key key;
};

// Every form of every special key: xterm normal and application cursor mode,
// VT220, rxvt, the Linux console, with modifier parameters.
const KeyCase KEY_CASES[] = {
    {"up xterm", "\x1b[A", Pc98Key::UP},
    {"up application", "\x1bOA", Pc98Key::UP},
    {"ctrl up", "\x1b[1;5A", Pc98Key::UP},
    {"shift up rxvt", "\x1b[a", Pc98Key::UP},
    {"ctrl up rxvt", "\x1bOa", Pc98Key::UP},
    {"down", "\x1b[B", Pc98Key::DOWN},
    {"down application", "\x1bOB", Pc98Key::DOWN},
    {"right", "\x1b[C", Pc98Key::RIGHT},
    {"right application", "\x1bOC", Pc98Key::RIGHT},
    {"left", "\x1b[D", Pc98Key::LEFT},
    {"left application", "\x1bOD", Pc98Key::LEFT},
    {"alt left", "\x1b[1;3D", Pc98Key::LEFT},
    {"home xterm", "\x1b[H", Pc98Key::HOME_CLR},
    {"home application", "\x1bOH", Pc98Key::HOME_CLR},
    {"home vt220/linux", "\x1b[1~", Pc98Key::HOME_CLR},
    {"home rxvt", "\x1b[7~", Pc98Key::HOME_CLR},
    {"shift home xterm", "\x1b[1;2H", Pc98Key::CLR},
    {"shift home rxvt", "\x1b[7$", Pc98Key::CLR},
    {"ctrl home", "\x1b[1;5H", Pc98Key::HOME_CLR},
    {"end xterm", "\x1b[F", Pc98Key::HELP},
    {"end application", "\x1bOF", Pc98Key::HELP},
    {"end vt220/linux", "\x1b[4~", Pc98Key::HELP},
    {"end rxvt", "\x1b[8~", Pc98Key::HELP},
    {"insert", "\x1b[2~", Pc98Key::INS},
    {"delete", "\x1b[3~", Pc98Key::DEL},
    {"shift delete", "\x1b[3;2~", Pc98Key::DEL},
    {"ctrl delete rxvt", "\x1b[3^", Pc98Key::DEL},
    {"page up is roll down", "\x1b[5~", Pc98Key::ROLL_DOWN},
    {"page down is roll up", "\x1b[6~", Pc98Key::ROLL_UP},
    {"f1 xterm", "\x1bOP", Pc98Key::F1},
    {"f1 old xterm/rxvt", "\x1b[11~", Pc98Key::F1},
    {"f1 linux", "\x1b[[A", Pc98Key::F1},
    {"shift f1", "\x1b[1;2P", Pc98Key::F1},
    {"f1 old xterm modifier", "\x1bO2P", Pc98Key::F1},
    {"f2 xterm", "\x1bOQ", Pc98Key::F2},
    {"f2 rxvt", "\x1b[12~", Pc98Key::F2},
    {"f2 linux", "\x1b[[B", Pc98Key::F2},
    {"f3 xterm", "\x1bOR", Pc98Key::F3},
    {"f3 rxvt", "\x1b[13~", Pc98Key::F3},
    {"f3 linux", "\x1b[[C", Pc98Key::F3},
    {"f4 xterm", "\x1bOS", Pc98Key::F4},
    {"f4 rxvt", "\x1b[14~", Pc98Key::F4},
    {"f4 linux", "\x1b[[D", Pc98Key::F4},
    {"f5", "\x1b[15~", Pc98Key::F5},
    {"shift f5", "\x1b[15;2~", Pc98Key::F5},
    {"f5 linux", "\x1b[[E", Pc98Key::F5},
    {"f6", "\x1b[17~", Pc98Key::F6},
    {"f7", "\x1b[18~", Pc98Key::F7},
    {"f8", "\x1b[19~", Pc98Key::F8},
    {"f9", "\x1b[20~", Pc98Key::F9},
    {"f10", "\x1b[21~", Pc98Key::F10},
    {"ctrl f10", "\x1b[21;5~", Pc98Key::F10},
    {"backspace DEL", "\x7f", Pc98Key::BS},
    {"backspace BS", "\x08", Pc98Key::BS},
    {"alt up (ESC before a sequence)", "\x1b\x1b[A", Pc98Key::UP},
};

// Runs with default options, so a whole sequence has to be recognised at once, without the end of
// the delay being signalled through final.
TEST(KeyDecoder, reads_every_form_of_every_special_key_whole) {
  for (const KeyCase& c : KEY_CASES) {
    SCOPED_TRACE(c.label);
    Decoded d = decode(c.bytes, {});
    EXPECT_EQ(d.kind, Decoded::SPECIAL_KEY);
    EXPECT_EQ(d.key, c.key);
    // The length tells a caller how far to advance. Ctrl + Up, "\x1b[1;5A", must give 6; a smaller
    // value would leave its tail to be read as typed characters.
    EXPECT_EQ(d.length, c.bytes.size());
    // followed by more input, the key takes only its own bytes
    Decoded more = decode(c.bytes + "q", {});
    EXPECT_EQ(more.key, c.key);
    // The added 'q' must not change the length: the one-byte backspace "\x7f" stays 1 although two
    // bytes are there.
    EXPECT_EQ(more.length, c.bytes.size());
  }
}

// Cuts each key at each inner position and decodes the part twice: first as input that may still
// grow, then as input whose delay has run out.
TEST(KeyDecoder, a_partial_sequence_waits_for_the_rest_and_is_dropped_at_the_delay) {
  for (const KeyCase& c : KEY_CASES) {
    // The two one-byte backspaces have no shorter part to wait on.
    if (c.bytes.size() < 2) continue;
    // Stops one byte short of the whole. For F5, "\x1b[15~", the parts are ESC, ESC [, ESC [ 1 and
    // ESC [ 1 5.
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      std::string part = c.bytes.substr(0, cut);
      SCOPED_TRACE(std::string(c.label) + " cut at " + std::to_string(cut));
      // One or two ESCs also need more, but at the delay they become the ESC key as a PLAIN_BYTE,
      // so the DROPPED check below would not hold for them.
      if (part == "\x1b" || part == "\x1b\x1b") continue;  // ESC alone: below
      EXPECT_EQ(decode(part, {}).kind, Decoded::NEED_MORE);
      Decoded late = decode(part, {.utf8 = true, .final = true});
      EXPECT_EQ(late.kind, Decoded::DROPPED);
      // The whole part goes in one item. Were only the ESC of "\x1b[1" taken, "[1" would reach the
      // program as typed characters.
      EXPECT_EQ(late.length, part.size());
    }
  }
}

struct DropCase {
  const char* label;
  std::string bytes;
  // Kept apart from bytes.size() because an item may end before the input does: "\x1b[1\x03" has 4
  // bytes, but 3 are dropped and the Ctrl-C byte stays for the next call.
  size_t length;  // bytes taken by the dropped item
};

// An X10 mouse report is ESC [ M and three more bytes of any value, so ESCs among those three
// belong to the report and must not start a new sequence.
const DropCase DROP_CASES[] = {
    {"paste start marker", "\x1b[200~", 6},
    {"paste end marker", "\x1b[201~", 6},
    {"focus in", "\x1b[I", 3},
    {"focus out", "\x1b[O", 3},
    {"X10 mouse report", "\x1b[M !!", 6},
    {"X10 mouse report with ESC-like bytes", "\x1b[M\x1b\x1b\x1b", 6},
    {"SGR mouse press", "\x1b[<0;12;5M", 10},
    {"SGR mouse release", "\x1b[<0;12;5m", 10},
    {"urxvt mouse", "\x1b[32;12;5M", 10},
    {"unknown numbered key", "\x1b[99~", 5},
    {"shift tab", "\x1b[Z", 3},
    {"keypad 5", "\x1b[E", 3},
    {"application keypad digit", "\x1bOp", 3},
    {"device attributes reply", "\x1b[?1;2c", 7},
    {"alt + letter", "\x1bq", 2},
    {"unknown linux console form", "\x1b[[Z", 4},
    {"sequence broken by a control byte", "\x1b[1\x03", 3},
};

// These must be dropped under default options, at once. Waiting for the delay would hold back
// whatever was typed after them.
TEST(KeyDecoder, drops_unknown_sequences_whole) {
  for (const DropCase& c : DROP_CASES) {
    SCOPED_TRACE(c.label);
    Decoded d = decode(c.bytes, {});
    EXPECT_EQ(d.kind, Decoded::DROPPED);
    EXPECT_EQ(d.length, c.length);
  }
}

TEST(KeyDecoder, a_paste_between_markers_reads_as_typed_keys) {
  std::string input = "\x1b[200~p\x1b[201~";
  Decoded start = decode(input, {});
  EXPECT_EQ(start.kind, Decoded::DROPPED);
  // Each call gets the input from where the last item ended: the start marker takes bytes 0 to 5,
  // 'p' is byte 6 and the end marker takes bytes 7 to 12.
  Decoded letter = decode(std::string_view(input).substr(start.length), {});
  EXPECT_EQ(letter.kind, Decoded::PLAIN_BYTE);
  EXPECT_EQ(letter.byte, 'p');
  Decoded end = decode(std::string_view(input).substr(start.length + 1), {});
  EXPECT_EQ(end.kind, Decoded::DROPPED);
  EXPECT_EQ(end.length, 6u);
}

// The same bytes give different answers depending on final: while it is false a lone ESC may still
// be the start of a sequence, and once it is true nothing can follow.
TEST(KeyDecoder, esc_is_the_esc_key_only_when_nothing_follows_within_the_delay) {
  EXPECT_EQ(decode("\x1b", {}).kind, Decoded::NEED_MORE);
  Decoded lone = decode("\x1b", {.utf8 = true, .final = true});
  EXPECT_EQ(lone.kind, Decoded::PLAIN_BYTE);
  EXPECT_EQ(lone.byte, 0x1b);
  EXPECT_EQ(lone.length, 1u);
  // ESC with a byte after it is one (Alt) key, not ESC
  EXPECT_EQ(decode("\x1bp", {}).kind, Decoded::DROPPED);
  // '[' and 'O' after ESC open longer sequences, so unlike 'p' above they cannot be settled as an
  // Alt key yet.
  EXPECT_EQ(decode("\x1b[", {}).kind, Decoded::NEED_MORE);
  EXPECT_EQ(decode("\x1bO", {}).kind, Decoded::NEED_MORE);
  // two ESCs without a sequence after them are one ESC
  Decoded twice = decode("\x1b\x1b", {.utf8 = true, .final = true});
  EXPECT_EQ(twice.kind, Decoded::PLAIN_BYTE);
  EXPECT_EQ(twice.byte, 0x1b);
  // Both bytes are taken for the one ESC reported; a length of 1 would report the key a second
  // time.
  EXPECT_EQ(twice.length, 2u);
}

// A run of ESCs is Alt on Alt on the key after them, and each item looks at
// no more than the longest sequence: runs and parameter strings of any
// length (hundreds of thousands of ESCs pasted at once) are taken in
// bounded pieces, in constant stack, without waiting for more.
TEST(KeyDecoder, long_runs_of_esc_and_of_parameters_are_taken_in_bounded_pieces) {
  // Three ESCs stand before the sequence ESC [ A, and all of them count towards its length: 3 + 3
  // = 6.
  Decoded alt3 = decode("\x1b\x1b\x1b\x1b[A", {});
  EXPECT_EQ(alt3.kind, Decoded::SPECIAL_KEY);
  EXPECT_EQ(alt3.key, Pc98Key::UP);
  EXPECT_EQ(alt3.length, 6u);
  EXPECT_EQ(decode(std::string(10, '\x1b'), {}).kind, Decoded::NEED_MORE);

  struct Run {
    const char* label;
    std::string bytes;
  };
  const Run runs[] = {
      {"ESC run", std::string(400000, '\x1b')},
      {"ESC run after a sequence start", "\x1bO7" + std::string(37534, '\x1b')},
      {"CSI parameters", "\x1b[" + std::string(100000, '1')},
      {"SS3 parameters", "\x1bO" + std::string(100000, ';')},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.label);
    // With final false the loop may stop at a tail that waits for more; with final true it is told
    // that nothing more will come.
    for (bool final : {false, true}) {
      std::string_view rest = run.bytes;
      size_t items = 0;
      while (!rest.empty()) {
        Decoded d = decode(rest, {.utf8 = true, .final = final});
        if (d.kind == Decoded::NEED_MORE) break;
        // A length of 0 would leave rest unchanged and the loop would never end, so this has to be
        // an ASSERT, which leaves the test.
        ASSERT_GE(d.length, 1u);
        ASSERT_LE(d.length, 128u);
        rest.remove_prefix(d.length);
        ++items;
      }
      EXPECT_LE(rest.size(), 128u);  // what waits for more is bounded too
      EXPECT_GT(items, 0u);
    }
  }
}

// A report and a modified F3 share the form ESC [ number ; number R, and the row decides whether
// F3 is possible at all.
TEST(KeyDecoder, cursor_position_reports_carry_row_and_column) {
  Decoded d = decode("\x1b[2;3R", {});
  EXPECT_EQ(d.kind, Decoded::CURSOR_REPORT);
  EXPECT_EQ(d.row, 2);
  EXPECT_EQ(d.column, 3);
  // Row 2 cannot be a key with a modifier, so no key is offered beside the position.
  EXPECT_EQ(d.key, Pc98Key::NONE);
  EXPECT_EQ(d.length, 6u);
  // on line 1 the same bytes are Shift + F3 as xterm sends it
  Decoded f3 = decode("\x1b[1;2R", {});
  EXPECT_EQ(f3.kind, Decoded::CURSOR_REPORT);
  // Row 1 fits both readings, and the result keeps both: the kind says report while key names F3.
  EXPECT_EQ(f3.key, Pc98Key::F3);
}

TEST(KeyDecoder, plain_bytes_and_utf8_characters) {
  struct Case {
    const char* label;
    std::string bytes;
    DecodeOptions options;
    Decoded::Kind kind;
    // The bytes taken, not the bytes given: "\xc3\xa9x" takes 2 and leaves 'x', "\xe3x" drops only
    // the lead byte so that 'x' is still read, and NEED_MORE takes 0.
    size_t length;
  } cases[] = {
      {"letter", "p", {}, Decoded::PLAIN_BYTE, 1},
      {"return", "\r", {}, Decoded::PLAIN_BYTE, 1},
      {"ctrl-c is a byte", "\x03", {}, Decoded::PLAIN_BYTE, 1},
      {"ctrl-z is a byte", "\x1a", {}, Decoded::PLAIN_BYTE, 1},
      {"two-byte utf-8", "\xc3\xa9x", {}, Decoded::TEXT, 2},
      {"three-byte utf-8", "\xe3\x81\x82", {}, Decoded::TEXT, 3},
      {"four-byte utf-8", "\xf0\x9f\x98\x80", {}, Decoded::TEXT, 4},
      {"utf-8 cut short", "\xe3\x81", {}, Decoded::NEED_MORE, 0},
      {"utf-8 cut short at the delay",
       "\xe3\x81",
       {.utf8 = true, .final = true},
       Decoded::DROPPED,
       2},
      {"stray continuation byte", "\x81", {}, Decoded::DROPPED, 1},
      {"lead without continuation", "\xe3x", {}, Decoded::DROPPED, 1},
      {"high byte on a non-utf-8 terminal",
       "\x82",
       {.utf8 = false, .final = false},
       Decoded::PLAIN_BYTE,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Decoded d = decode(c.bytes, c.options);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.length, c.length);
  }
  // The table compares only kind and length, so the byte's value is checked here.
  EXPECT_EQ(decode("\x03", {}).byte, 3);
}

// Stands apart from KEY_CASES because this escape sequence gives a PLAIN_BYTE, not a SPECIAL_KEY.
TEST(KeyDecoder, keypad_enter_in_application_mode_is_return) {
  Decoded d = decode("\x1bOM", {});
  EXPECT_EQ(d.kind, Decoded::PLAIN_BYTE);
  // 13 is the carriage return, the byte "\r".
  EXPECT_EQ(d.byte, 13);
}

TEST(KeyDecoder, every_special_key_has_its_pc98_scan_code) {
  using platform::keys::key_data;
  EXPECT_EQ(key_data(Pc98Key::BS).scan_code, 0x0E);
  EXPECT_EQ(key_data(Pc98Key::BS).char_code, 0x08);
  EXPECT_EQ(key_data(Pc98Key::ROLL_UP).scan_code, 0x36);
  EXPECT_EQ(key_data(Pc98Key::UP).console_bytes, "\x0b");
  // The same value as the char_code of BS above.
  EXPECT_EQ(key_data(Pc98Key::LEFT).console_bytes, "\x08");
  EXPECT_EQ(key_data(Pc98Key::F1).scan_code, 0x62);
  // The function keys checked lie nine apart, as F1 and F10 do: 0x62 + 9 = 0x6B.
  EXPECT_EQ(key_data(Pc98Key::F10).scan_code, 0x6B);
  EXPECT_EQ(key_data(Pc98Key::CLR).scan_code, 0xAE);
  EXPECT_TRUE(key_data(Pc98Key::F1).console_bytes.empty());
}

}  // namespace
