// The PC-98 special keys that a Linux terminal can send, and the escape
// sequences of the terminals we know (xterm normal and application cursor
// mode, VT220, rxvt/urxvt, the Linux console, screen/tmux), as data.
//
// Sequences are held by their parsed form rather than as byte strings, so
// that modifier parameters ("CSI 1;5A", "CSI 15;2~") need no rows of their own:
//   CSI Pn ~        numbered keys (rxvt also ends them with $ ^ @)
//   CSI [Pn;Pm] F   and SS3 [Pm] F: keys named by the final byte F
//   CSI [ F         the Linux console's F1 to F5
#ifndef PLATFORM_KEY_SEQUENCES_H_
#define PLATFORM_KEY_SEQUENCES_H_

#include <cstdint>
#include <string_view>

namespace platform::keys {

// ESC, which begins every escape sequence: those a terminal sends for its
// keys and those the programs write to the console.
inline constexpr char ESC = '\x1b';

// The special keys of the PC-98 keyboard that we produce.
enum class Pc98Key : uint8_t {
  NONE,
  BS,
  ROLL_UP,
  ROLL_DOWN,
  INS,
  DEL,
  UP,
  LEFT,
  RIGHT,
  DOWN,
  HOME_CLR,
  HELP,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  CLR,  // HOME/CLR with SHIFT
};

// What the keyboard BIOS reports for a key, and the bytes that the console
// input delivers for it. The cursor keys deliver the control codes that equal
// their key codes, BS the backspace byte; the other keys deliver no console
// bytes (so that no byte of theirs can end a program by accident) and are
// found through the key buffer sense alone.
struct Pc98KeyData {
  Pc98Key key;
  uint8_t scan_code;
  uint8_t char_code;
  std::string_view console_bytes;
};

inline constexpr Pc98KeyData PC98_KEYS[] = {
    {Pc98Key::BS, 0x0E, 0x08, "\x08"},    {Pc98Key::ROLL_UP, 0x36, 0x00, ""},
    {Pc98Key::ROLL_DOWN, 0x37, 0x00, ""}, {Pc98Key::INS, 0x38, 0x00, ""},
    {Pc98Key::DEL, 0x39, 0x00, ""},       {Pc98Key::UP, 0x3A, 0x00, "\x0b"},
    {Pc98Key::LEFT, 0x3B, 0x00, "\x08"},  {Pc98Key::RIGHT, 0x3C, 0x00, "\x0c"},
    {Pc98Key::DOWN, 0x3D, 0x00, "\x0a"},  {Pc98Key::HOME_CLR, 0x3E, 0x00, ""},
    {Pc98Key::HELP, 0x3F, 0x00, ""},      {Pc98Key::F1, 0x62, 0x00, ""},
    {Pc98Key::F2, 0x63, 0x00, ""},        {Pc98Key::F3, 0x64, 0x00, ""},
    {Pc98Key::F4, 0x65, 0x00, ""},        {Pc98Key::F5, 0x66, 0x00, ""},
    {Pc98Key::F6, 0x67, 0x00, ""},        {Pc98Key::F7, 0x68, 0x00, ""},
    {Pc98Key::F8, 0x69, 0x00, ""},        {Pc98Key::F9, 0x6A, 0x00, ""},
    {Pc98Key::F10, 0x6B, 0x00, ""},       {Pc98Key::CLR, 0xAE, 0x00, ""},
};

// CSI Pn ~ : VT220 editing keypad and function keys; rxvt's Home (7) and End (8).
// PC-98 pairing: ROLL UP is Page Down, ROLL DOWN is Page Up, HELP is End.
struct NumberedKey {
  int number;
  Pc98Key key;
};
inline constexpr NumberedKey NUMBERED_KEYS[] = {
    {1, Pc98Key::HOME_CLR},   // VT220 Find, Linux console Home
    {2, Pc98Key::INS},        // Insert
    {3, Pc98Key::DEL},        // Delete
    {4, Pc98Key::HELP},       // VT220 Select, Linux console End
    {5, Pc98Key::ROLL_DOWN},  // Page Up
    {6, Pc98Key::ROLL_UP},    // Page Down
    {7, Pc98Key::HOME_CLR},   // rxvt Home
    {8, Pc98Key::HELP},       // rxvt End
    {11, Pc98Key::F1},        // F1 to F10 (16 is none)
    {12, Pc98Key::F2},       {13, Pc98Key::F3}, {14, Pc98Key::F4},
    {15, Pc98Key::F5},       {17, Pc98Key::F6}, {18, Pc98Key::F7},
    {19, Pc98Key::F8},       {20, Pc98Key::F9}, {21, Pc98Key::F10},
};

// CSI [params] F and SS3 [params] F.
struct FinalKey {
  char final_byte;
  Pc98Key key;
};
inline constexpr FinalKey FINAL_KEYS[] = {
    {'A', Pc98Key::UP},
    {'B', Pc98Key::DOWN},
    {'C', Pc98Key::RIGHT},
    {'D', Pc98Key::LEFT},
    // rxvt: Shift + arrows as CSI a..d, Ctrl + arrows as SS3 a..d
    {'a', Pc98Key::UP},
    {'b', Pc98Key::DOWN},
    {'c', Pc98Key::RIGHT},
    {'d', Pc98Key::LEFT},
    {'H', Pc98Key::HOME_CLR},
    {'F', Pc98Key::HELP},
    // xterm F1-F4 (SS3 P..S; CSI 1;Pm P..S with a modifier)
    {'P', Pc98Key::F1},
    {'Q', Pc98Key::F2},
    {'R', Pc98Key::F3},
    {'S', Pc98Key::F4},
};

// CSI [ F : the Linux console's F1 to F5.
inline constexpr FinalKey LINUX_CONSOLE_KEYS[] = {
    {'A', Pc98Key::F1}, {'B', Pc98Key::F2}, {'C', Pc98Key::F3},
    {'D', Pc98Key::F4}, {'E', Pc98Key::F5},
};

// The keypad's Enter in application keypad mode (SS3 M) is RETURN.
inline constexpr char KEYPAD_ENTER_FINAL = 'M';

}  // namespace platform::keys

#endif  // PLATFORM_KEY_SEQUENCES_H_
