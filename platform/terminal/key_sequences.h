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
  none,
  bs, roll_up, roll_down, ins, del, up, left, right, down, home_clr, help,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10,
  clr,  // HOME/CLR with SHIFT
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

inline constexpr Pc98KeyData kPc98Keys[] = {
    {Pc98Key::bs, 0x0E, 0x08, "\x08"},
    {Pc98Key::roll_up, 0x36, 0x00, ""},
    {Pc98Key::roll_down, 0x37, 0x00, ""},
    {Pc98Key::ins, 0x38, 0x00, ""},
    {Pc98Key::del, 0x39, 0x00, ""},
    {Pc98Key::up, 0x3A, 0x00, "\x0b"},
    {Pc98Key::left, 0x3B, 0x00, "\x08"},
    {Pc98Key::right, 0x3C, 0x00, "\x0c"},
    {Pc98Key::down, 0x3D, 0x00, "\x0a"},
    {Pc98Key::home_clr, 0x3E, 0x00, ""},
    {Pc98Key::help, 0x3F, 0x00, ""},
    {Pc98Key::f1, 0x62, 0x00, ""},
    {Pc98Key::f2, 0x63, 0x00, ""},
    {Pc98Key::f3, 0x64, 0x00, ""},
    {Pc98Key::f4, 0x65, 0x00, ""},
    {Pc98Key::f5, 0x66, 0x00, ""},
    {Pc98Key::f6, 0x67, 0x00, ""},
    {Pc98Key::f7, 0x68, 0x00, ""},
    {Pc98Key::f8, 0x69, 0x00, ""},
    {Pc98Key::f9, 0x6A, 0x00, ""},
    {Pc98Key::f10, 0x6B, 0x00, ""},
    {Pc98Key::clr, 0xAE, 0x00, ""},
};

// CSI Pn ~ : VT220 editing keypad and function keys; rxvt's Home (7) and End (8).
// PC-98 pairing: ROLL UP is Page Down, ROLL DOWN is Page Up, HELP is End.
struct NumberedKey {
  int number;
  Pc98Key key;
};
inline constexpr NumberedKey kNumberedKeys[] = {
    {1, Pc98Key::home_clr},  // VT220 Find, Linux console Home
    {2, Pc98Key::ins},
    {3, Pc98Key::del},
    {4, Pc98Key::help},      // VT220 Select, Linux console End
    {5, Pc98Key::roll_down}, // Page Up
    {6, Pc98Key::roll_up},   // Page Down
    {7, Pc98Key::home_clr},  // rxvt Home
    {8, Pc98Key::help},      // rxvt End
    {11, Pc98Key::f1}, {12, Pc98Key::f2}, {13, Pc98Key::f3}, {14, Pc98Key::f4},
    {15, Pc98Key::f5}, {17, Pc98Key::f6}, {18, Pc98Key::f7}, {19, Pc98Key::f8},
    {20, Pc98Key::f9}, {21, Pc98Key::f10},
};

// CSI [params] F and SS3 [params] F.
struct FinalKey {
  char final_byte;
  Pc98Key key;
};
inline constexpr FinalKey kFinalKeys[] = {
    {'A', Pc98Key::up}, {'B', Pc98Key::down}, {'C', Pc98Key::right}, {'D', Pc98Key::left},
    // rxvt: Shift + arrows as CSI a..d, Ctrl + arrows as SS3 a..d
    {'a', Pc98Key::up}, {'b', Pc98Key::down}, {'c', Pc98Key::right}, {'d', Pc98Key::left},
    {'H', Pc98Key::home_clr}, {'F', Pc98Key::help},
    // xterm F1-F4 (SS3 P..S; CSI 1;Pm P..S with a modifier)
    {'P', Pc98Key::f1}, {'Q', Pc98Key::f2}, {'R', Pc98Key::f3}, {'S', Pc98Key::f4},
};

// CSI [ F : the Linux console's F1 to F5.
inline constexpr FinalKey kLinuxConsoleKeys[] = {
    {'A', Pc98Key::f1}, {'B', Pc98Key::f2}, {'C', Pc98Key::f3}, {'D', Pc98Key::f4},
    {'E', Pc98Key::f5},
};

// The keypad's Enter in application keypad mode (SS3 M) is RETURN.
inline constexpr char kKeypadEnterFinal = 'M';

}  // namespace platform::keys

#endif  // PLATFORM_KEY_SEQUENCES_H_
