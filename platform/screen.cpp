// Placeholder until the real module lands.
#include "platform/screen.h"

namespace platform {
Screen::Screen() = default;
void Screen::set_window(int, int, int, int) {}
void Screen::clear_window() {}
void Screen::reset() {}
void Screen::write(std::string_view) {}
const Cell& Screen::at(int line, int column) const { return cells_[line - 1][column - 1]; }
std::string Screen::line_utf8(int) const { return {}; }
}  // namespace platform
