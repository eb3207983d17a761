// make_texts: a program's texts file (UTF-8) to a C++ header of their
// Shift-JIS bytes (and, in NAMESPACE::utf8, of their UTF-8 bytes as
// written), run by the build.
//   make_texts TEXTS_FILE NAMESPACE HEADER_NAME OUTPUT
//
// The texts file holds one text per entry, in the order a reader meets them:
//   # a comment line (blank lines too are ignored)
//   NAME = "a piece"
//          "and more pieces on the lines below, joined"
// NAME is upper case (letters, digits, '_'). Inside the quotes the escapes
// \n \r \t \a \\ and \" stand for their bytes; every other character is
// itself. A box-drawing character U+2500 + n becomes the PC-98 code
// 0x86 0xA2 + n, every other character its code page 932 code. A character
// that Shift-JIS cannot hold, a malformed line or a name given twice stops
// the build: "FILE:LINE: reason" on standard error, exit status 1, and no
// header written.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/sjis.h"
#include "tools/generated_file.h"

namespace {

struct Text {
  std::string name;
  int line = 0;      // where the entry starts in the texts file
  std::string utf8;  // the text as written, escapes resolved
  std::string shift_jis;
};

// A fault of the texts file at a line; ends the run in main.
struct Fault {
  int line;
  std::string reason;
};

bool is_name(std::string_view word) {
  if (word.empty() || word[0] < 'A' || word[0] > 'Z') return false;
  for (char c : word) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

std::optional<char> escaped(char c) {
  switch (c) {
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'a':
      return '\a';
    case '\\':
      return '\\';
    case '"':
      return '"';
    default:
      return std::nullopt;
  }
}

// The bytes of the quoted piece that rest starts with; rest must hold
// nothing after its closing quote but blanks.
std::string quoted_piece(std::string_view rest, int line) {
  if (rest.empty() || rest[0] != '"') throw Fault{line, "a text goes in double quotes"};
  std::string piece;
  size_t at = 1;
  for (; at < rest.size() && rest[at] != '"'; ++at) {
    if (rest[at] != '\\') {
      piece += rest[at];
      continue;
    }
    std::optional<char> byte = at + 1 < rest.size() ? escaped(rest[at + 1]) : std::nullopt;
    if (!byte) throw Fault{line, "unknown escape (only \\n \\r \\t \\a \\\\ \\\" are known)"};
    piece += *byte;
    ++at;
  }
  if (at == rest.size()) throw Fault{line, "the closing quote is missing"};
  if (rest.substr(at + 1).find_first_not_of(" \t") != std::string_view::npos)
    throw Fault{line, "nothing may follow the closing quote"};
  return piece;
}

// The first character of utf8 (whole characters only) that has no Shift-JIS
// code, in quotes; a character starts at every byte that is no
// continuation byte.
std::string first_unencodable(const std::string& utf8) {
  size_t start = 0;
  while (start < utf8.size()) {
    size_t end = start + 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    const std::string character = utf8.substr(start, end - start);
    if (!platform::sjis::from_utf8(character)) return "'" + character + "'";
    start = end;
  }
  return "a character";
}

// The Shift-JIS bytes of piece, written on line.
std::string shift_jis_of(const std::string& piece, int line) {
  std::optional<std::string> bytes = platform::sjis::from_utf8(piece);
  if (!bytes)
    throw Fault{line, first_unencodable(piece) + " has no Shift-JIS code (or is no UTF-8)"};
  return *bytes;
}

std::string_view trimmed_left(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// Every entry of the texts file read from in, in its order.
std::vector<Text> read_texts(std::istream& in) {
  std::vector<Text> texts;
  std::set<std::string> names;
  std::string raw;
  for (int line = 1; std::getline(in, raw); ++line) {
    const std::string_view text = trimmed_left(raw);
    if (text.empty() || text[0] == '#') continue;
    if (text[0] == '"') {  // the next piece of the text above
      if (texts.empty()) throw Fault{line, "a piece without a name above it"};
      const std::string piece = quoted_piece(text, line);
      texts.back().utf8 += piece;
      texts.back().shift_jis += shift_jis_of(piece, line);
      continue;
    }
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) throw Fault{line, "expected NAME = \"text\""};
    std::string name(text.substr(0, equals));
    name.erase(name.find_last_not_of(" \t") + 1);
    if (!is_name(name)) throw Fault{line, "'" + name + "' is no name (upper case, digits, '_')"};
    if (!names.insert(name).second) throw Fault{line, name + " is named twice"};
    const std::string piece = quoted_piece(trimmed_left(text.substr(equals + 1)), line);
    texts.push_back({name, line, piece, shift_jis_of(piece, line)});
  }
  return texts;
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// bytes as a C++ string literal: printable ASCII as itself, a line end as
// \n, every other byte as \xNN, the literal broken after an escape that a
// hex digit follows.
std::string literal_of(const std::string& bytes) {
  std::string literal = "\"";
  bool after_hex = false;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      literal += "\\n";
      after_hex = false;
      continue;
    }
    if (byte < 0x20 || byte >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      literal += escape;
      after_hex = true;
      continue;
    }
    if (after_hex && is_hex_digit(c)) literal += "\" \"";
    if (c == '"' || c == '\\') literal += '\\';
    literal += c;
    after_hex = false;
  }
  return literal + "\"";
}

// The text as the texts file writes it, in quotes, for the comment above its
// constant (a comment ending in a backslash would swallow the next line).
std::string quoted_as_written(const std::string& utf8) {
  std::string quoted = "\"";
  for (char c : utf8) {
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\\' || c == '"') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      quoted += '?';
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// "totalizer/texts.h" -> "TOTALIZER_TEXTS_H"
std::string guard_of(const std::string& header_name) {
  std::string guard;
  for (char c : header_name) {
    if (c >= 'a' && c <= 'z') {
      guard += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      guard += c;
    } else {
      guard += '_';
    }
  }
  return guard;
}

std::string header_of(const std::vector<Text>& texts, const std::string& source,
                      const std::string& name_space, const std::string& header_name) {
  const std::string guard = guard_of(header_name);
  std::ostringstream out;
  out << "// Made by make_texts from " << source << ": edit that file, not this one.\n"
      << "// Each text is its Shift-JIS bytes, under the name it has there; in\n"
      << "// namespace utf8 below, the same text as written there, for UTF-8 output.\n"
      << "#ifndef " << guard << "_\n#define " << guard << "_\n\nnamespace " << name_space << " {\n";
  for (const Text& text : texts) {
    out << "\n// line " << text.line << ": " << quoted_as_written(text.utf8) << "\n"
        << "inline constexpr char " << text.name << "[] = " << literal_of(text.shift_jis) << ";\n";
  }
  out << "\nnamespace utf8 {\n\n";
  for (const Text& text : texts) {
    out << "inline constexpr char " << text.name << "[] = " << literal_of(text.utf8) << ";\n";
  }
  out << "\n}  // namespace utf8\n}  // namespace " << name_space << "\n\n#endif  // " << guard
      << "_\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: make_texts TEXTS_FILE NAMESPACE HEADER_NAME OUTPUT\n";
    return 2;
  }
  const std::string source = argv[1];
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::cerr << source << ": cannot be read\n";
    return 1;
  }
  std::vector<Text> texts;
  try {
    texts = read_texts(in);
  } catch (const Fault& fault) {
    std::cerr << source << ":" << fault.line << ": " << fault.reason << "\n";
    return 1;
  }
  return generated_file::write(argv[4], header_of(texts, source, argv[2], argv[3]));
}
