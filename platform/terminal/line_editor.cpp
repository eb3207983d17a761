#include "platform/terminal/line_editor.h"

namespace platform::line_editor {

std::string erase_columns(int columns) {
  const auto n = static_cast<size_t>(columns > 0 ? columns : 0);
  return std::string(n, '\b') + std::string(n, ' ') + std::string(n, '\b');
}

std::string Line::append(const Character& c) {
  if (text_.size() > limit_ || c.typed.empty()) return {};
  characters_.push_back({text_.size(), c.columns});
  text_ += c.typed;
  return c.typed;
}

std::string Line::erase_last() {
  if (characters_.empty()) return {};
  const Stored last = characters_.back();
  characters_.pop_back();
  text_.erase(last.start);
  return erase_columns(last.columns);
}

std::string Line::erase_all() {
  int columns = 0;
  for (const Stored& c : characters_) columns += c.columns;
  characters_.clear();
  text_.clear();
  return erase_columns(columns);
}

}  // namespace platform::line_editor
