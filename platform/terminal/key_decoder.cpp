#include "platform/terminal/key_decoder.h"

#include <optional>
#include <vector>

#include "platform/text/utf8.h"

namespace platform::keys {
namespace {

constexpr auto ESC_BYTE = static_cast<uint8_t>(ESC);
// A control sequence longer than this is not a key; it is dropped.
constexpr size_t MAX_SEQUENCE = 64;

Decoded make(Decoded::Kind kind, size_t length) {
  Decoded d;
  d.kind = kind;
  d.length = length;
  return d;
}

Decoded special(Pc98Key key, size_t length) {
  Decoded d = make(Decoded::SPECIAL_KEY, length);
  d.key = key;
  return d;
}

Decoded unfinished(size_t length, DecodeOptions options) {
  return options.final ? make(Decoded::DROPPED, length) : make(Decoded::NEED_MORE, 0);
}

std::optional<Pc98Key> final_key(char final_byte) {
  for (const FinalKey& k : FINAL_KEYS) {
    if (k.final_byte == final_byte) return k.key;
  }
  return std::nullopt;
}

// Parameters "1;5" as numbers; an empty parameter is 0. nullopt when the
// parameter bytes hold anything but digits and ';' (private forms such as
// SGR mouse reports "<0;1;2M" or "?1;2c").
std::optional<std::vector<int>> numbers(std::string_view params) {
  std::vector<int> out{0};
  for (char c : params) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (out.back() < 100000) out.back() = out.back() * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
bool shifted(const std::vector<int>& params, size_t index) {
  return params.size() > index && params[index] >= 2 && ((params[index] - 1) & 1) != 0;
}

Pc98Key with_shift(Pc98Key key, bool shift) {
  return (key == Pc98Key::HOME_CLR && shift) ? Pc98Key::CLR : key;
}

// A complete CSI: params, intermediates and final byte are known.
Decoded interpret_csi(std::string_view params, std::string_view intermediates, char final_byte,
                      size_t length) {
  auto values = numbers(params);
  if (!values || !intermediates.empty()) return make(Decoded::DROPPED, length);
  const std::vector<int>& p = *values;
  if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
    for (const NumberedKey& k : NUMBERED_KEYS) {
      if (k.number == p[0]) {
        // rxvt marks Shift with '$' and Ctrl+Shift with '@'.
        bool shift = final_byte == '$' || final_byte == '@' || shifted(p, 1);
        return special(with_shift(k.key, shift), length);
      }
    }
    return make(Decoded::DROPPED, length);  // paste markers 200~ and 201~ among them
  }
  if (final_byte == 'R' && p.size() == 2 && p[0] >= 1 && p[1] >= 1) {
    Decoded d = make(Decoded::CURSOR_REPORT, length);
    d.row = p[0];
    d.column = p[1];
    if (p[0] == 1) d.key = Pc98Key::F3;
    return d;
  }
  if (auto key = final_key(final_byte)) return special(with_shift(*key, shifted(p, 1)), length);
  return make(Decoded::DROPPED, length);
}

// input starts with ESC [.
Decoded decode_csi(std::string_view input, DecodeOptions options) {
  if (input.size() < 3) return unfinished(input.size(), options);
  if (input[2] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (input.size() < 4) return unfinished(input.size(), options);
    for (const FinalKey& k : LINUX_CONSOLE_KEYS) {
      if (k.final_byte == input[3]) return special(k.key, 4);
    }
    return make(Decoded::DROPPED, 4);
  }
  if (input[2] == 'M') {  // X10 mouse report: three raw bytes follow
    if (input.size() < 6) return unfinished(input.size(), options);
    return make(Decoded::DROPPED, 6);
  }
  // The scans stop at the longest sequence: a longer one is dropped in
  // pieces, each decode looking at no more than MAX_SEQUENCE bytes.
  const size_t end = input.size() < MAX_SEQUENCE ? input.size() : MAX_SEQUENCE;
  size_t i = 2;
  while (i < end && input[i] >= 0x30 && input[i] <= 0x3F) ++i;
  size_t params_end = i;
  // rxvt ends Shift + editing keys with '$', which is otherwise an intermediate.
  if (i < input.size() && input[i] == '$' && params_end > 2) {
    return interpret_csi(input.substr(2, params_end - 2), {}, '$', i + 1);
  }
  while (i < end && input[i] >= 0x20 && input[i] <= 0x2F) ++i;
  if (i >= MAX_SEQUENCE) return make(Decoded::DROPPED, i);
  if (i == input.size()) return unfinished(input.size(), options);
  auto c = static_cast<uint8_t>(input[i]);
  if (c < 0x40 || c > 0x7E) {
    // Not a control sequence after all: drop what came so far and let the
    // byte that broke it be read on its own.
    return make(Decoded::DROPPED, i);
  }
  return interpret_csi(input.substr(2, params_end - 2), input.substr(params_end, i - params_end),
                       static_cast<char>(c), i + 1);
}

// input starts with ESC O.
Decoded decode_ss3(std::string_view input, DecodeOptions options) {
  size_t i = 2;
  // Old xterms put a modifier between SS3 and the final byte ("ESC O 2 P").
  while (i < input.size() && i < MAX_SEQUENCE &&
         ((input[i] >= '0' && input[i] <= '9') || input[i] == ';')) {
    ++i;
  }
  if (i >= MAX_SEQUENCE) return make(Decoded::DROPPED, i);
  if (i == input.size()) return unfinished(input.size(), options);
  auto c = static_cast<uint8_t>(input[i]);
  if (c < 0x40 || c > 0x7E) return make(Decoded::DROPPED, i);
  if (c == KEYPAD_ENTER_FINAL) {
    Decoded d = make(Decoded::PLAIN_BYTE, i + 1);
    d.byte = 13;
    return d;
  }
  if (auto key = final_key(static_cast<char>(c))) return special(*key, i + 1);
  return make(Decoded::DROPPED, i + 1);
}

// One ESC and what follows it, the byte after the ESC not being ESC.
Decoded decode_single_escape(std::string_view input, DecodeOptions options) {
  if (input.size() == 1) {
    if (!options.final) return make(Decoded::NEED_MORE, 0);
    Decoded d = make(Decoded::PLAIN_BYTE, 1);
    d.byte = ESC_BYTE;
    return d;
  }
  switch (input[1]) {
    case '[':
      return decode_csi(input, options);
    case 'O':
      return decode_ss3(input, options);
    default:
      return make(Decoded::DROPPED, 2);  // Alt + a byte
  }
}

// ESC before a sequence is Alt with that key, and so is every further ESC
// before it: a run of ESCs is one item with the key after the last of them
// (two ESCs alone are one ESC). The run is counted, never recursed into; a
// run as long as the longest sequence is no key and is dropped, so no item
// looks further than that.
Decoded decode_escape(std::string_view input, DecodeOptions options) {
  size_t run = 1;
  while (run < input.size() && run < MAX_SEQUENCE && static_cast<uint8_t>(input[run]) == ESC_BYTE) {
    ++run;
  }
  if (run == MAX_SEQUENCE) return make(Decoded::DROPPED, run);
  Decoded last = decode_single_escape(input.substr(run - 1), options);
  if (last.kind == Decoded::NEED_MORE) return last;
  last.length += run - 1;
  return last;
}

Decoded decode_utf8(std::string_view input, DecodeOptions options) {
  size_t need = utf8::lead_length(static_cast<uint8_t>(input[0]));  // never 1: a byte from 0x80
  if (need == 0) return make(Decoded::DROPPED, 1);
  for (size_t i = 1; i < need; ++i) {
    if (i == input.size()) return unfinished(input.size(), options);
    if ((static_cast<uint8_t>(input[i]) & 0xC0) != 0x80) return make(Decoded::DROPPED, i);
  }
  return make(Decoded::TEXT, need);
}

}  // namespace

Decoded decode(std::string_view input, DecodeOptions options) {
  auto first = static_cast<uint8_t>(input[0]);
  if (first == ESC_BYTE) return decode_escape(input, options);
  if (first == 0x7F || first == 0x08) return special(Pc98Key::BS, 1);
  if (first >= 0x80 && options.utf8) return decode_utf8(input, options);
  Decoded d = make(Decoded::PLAIN_BYTE, 1);
  d.byte = first;
  return d;
}

const Pc98KeyData& key_data(Pc98Key key) {
  for (const Pc98KeyData& data : PC98_KEYS) {
    if (data.key == key) return data;
  }
  return PC98_KEYS[0];
}

}  // namespace platform::keys
