// The console bytes that both programs act on by name, and what the console
// input gives at the end of the input. The other keys are each program's
// own: byte 8 is ← to the totalizer's key table and BackSpace to setup's
// line editor, so each keeps its own table for them.
#ifndef PLATFORM_KEY_CODES_H_
#define PLATFORM_KEY_CODES_H_

namespace platform::key_codes {

constexpr int RET = 13;  // the return key; a terminal's Enter
constexpr int ESC = 27;  // the escape key, alone (no sequence followed it)
// What console_in::read_byte gives once the input has ended and nothing is
// waiting: no byte's value.
constexpr int END_OF_INPUT = -1;

}  // namespace platform::key_codes

#endif  // PLATFORM_KEY_CODES_H_
