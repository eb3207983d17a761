// Arbitrary terminal bytes through the key decoder, item by item, as the key
// reader walks its buffer: every item takes at least one byte unless more are
// needed, never more than there are, and a final pass always finishes.
#include "platform/terminal/key_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace keys = platform::keys;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (bool utf8 : {true, false}) {
    std::string_view rest = input;
    while (!rest.empty()) {
      keys::Decoded item = keys::decode(rest, {utf8, false});
      if (item.kind == keys::Decoded::NEED_MORE) {
        if (item.length != 0) std::abort();
        item = keys::decode(rest, {utf8, true});  // the delay has passed
        if (item.kind == keys::Decoded::NEED_MORE) std::abort();
      }
      if (item.length == 0 || item.length > rest.size()) std::abort();
      if (item.kind == keys::Decoded::SPECIAL_KEY) (void)keys::key_data(item.key);
      rest.remove_prefix(item.length);
    }
  }
  return 0;
}
