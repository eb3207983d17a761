// Decodes the bytes a terminal sends into keys: plain bytes, UTF-8 characters,
// PC-98 special keys from escape sequences, and cursor position reports.
// A pure function over a byte buffer; the caller keeps the time (a lone ESC
// is ESC only when nothing follows it within a short delay).
#ifndef PLATFORM_KEY_DECODER_H_
#define PLATFORM_KEY_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/terminal/key_sequences.h"

namespace platform::keys {

struct Decoded {
  enum Kind : uint8_t {
    NEED_MORE,      // the input ends inside a sequence or character; wait for more
    PLAIN_BYTE,     // one plain byte (`byte`)
    TEXT,           // one non-ASCII UTF-8 character: the first `length` bytes
    SPECIAL_KEY,    // a PC-98 special key (`key`)
    DROPPED,        // a complete sequence we do not use, or bytes that are not text
    CURSOR_REPORT,  // CSI row;column R: the terminal's answer to CSI 6n
  };
  Kind kind = NEED_MORE;
  size_t length = 0;            // bytes of the input this item takes
  uint8_t byte = 0;             // kind plain_byte
  Pc98Key key = Pc98Key::NONE;  // kind special_key; for a cursor report on line 1 the key
                                // the same bytes also mean (Shift/Ctrl + F3)
  int row = 0;                  // kind cursor_report, 1-based
  int column = 0;
};

struct DecodeOptions {
  // The terminal sends UTF-8: bytes from 0x80 form characters. Otherwise each
  // such byte is a plain byte.
  bool utf8 = true;
  // No more bytes are coming soon (the delay after the last byte has passed):
  // a lone ESC is the ESC key and an unfinished sequence is dropped whole.
  bool final = false;
};

// Decodes the first item of `input`. REQUIRES: input is not empty.
// Never takes more than input.size() bytes; need_more takes none.
// Every complete escape sequence is one item (CSI and SS3 with parameters,
// bracketed-paste markers, focus reports, mouse reports including the X10
// form CSI M and three bytes); an ESC before another escape sequence (Alt)
// is taken with it. Backspace arrives as the key bs, whether as 0x7F or 0x08.
Decoded decode(std::string_view input, DecodeOptions options);

// The keyboard BIOS data of a special key. REQUIRES: key != Pc98Key::NONE.
const Pc98KeyData& key_data(Pc98Key key);

}  // namespace platform::keys

#endif  // PLATFORM_KEY_DECODER_H_
