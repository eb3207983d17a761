#include "platform/terminal/cursor_column.h"

#include <cstdint>

#include "platform/text/sjis.h"

namespace platform {

void CursorColumn::put(int cells, int width) {
  if (width > 0 && column_ + cells > width) {
    column_ = cells;  // it goes to the start of the next row
  } else {
    column_ += cells;
  }
}

void CursorColumn::feed(std::string_view bytes, int width) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (lead_ != 0) {
      const uint8_t lead = lead_;
      lead_ = 0;
      if (sjis::is_trail_byte(b)) {
        put(sjis::cells_of(lead, b), width);
        continue;
      }
      put(1, width);  // a lone lead byte is one cell
    }
    if (b == 0x1b) {
      // ESC * and ESC [ 2 J clear the screen and home the cursor; the other
      // sequences of the console move nothing along a row.
      if (i + 1 < bytes.size() && bytes[i + 1] == '*') {
        column_ = 0, ++i;
        continue;
      }
      size_t end = i + 1;
      if (end < bytes.size() && bytes[end] == '[') {
        ++end;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
        if (end < bytes.size() && bytes[end] == 'J' && bytes.substr(i, end - i + 1) == "\x1b[2J")
          column_ = 0;
      }
      i = end;
      continue;
    }
    if (b == '\r' || b == '\n') {
      column_ = 0;
    } else if (b == '\b') {
      column_ = column_ >= width && width > 1 ? width - 2 : (column_ > 0 ? column_ - 1 : 0);
    } else if (b == '\t') {
      int next = (column_ / 8 + 1) * 8;
      column_ = width > 0 && next >= width ? width - 1 : next;
    } else if (b < 0x20 || b == 0x7F) {
      // no cell
    } else if (sjis::is_lead_byte(b)) {
      lead_ = b;
    } else {
      put(1, width);
    }
  }
}

}  // namespace platform
