/*
 * Builds expected settings files from fixture text and reports how an image differs from one. A
 * test reads a fixture, overwrites a few bytes with patched and expects image_difference to give
 * an empty string.
 */
#include "settings_image.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::string read_image_fixture(const std::string& name) {
  std::ifstream in(std::string(FIXTURE_DIR) + "/setup/" + name);
  if (!in) throw std::runtime_error("no fixture " + name);
  std::string image;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t first = 0, last = 0;
    char rest[256] = {};
    // A range must start where the image ends, so a gap, an overlap or a wrong order throws.
    if (std::sscanf(line.c_str(), "%zu-%zu: %255[^\n]", &first, &last, rest) != 3 ||
        first != image.size() || last < first) {
      throw std::runtime_error("bad fixture line: " + line);
    }
    std::istringstream bytes(rest);
    std::string hex;
    while (bytes >> hex) {
      // Fills with zeros up to the end of the range: after 40 bytes, "40-119: 00*" makes the image
      // 120 bytes long.
      if (hex == "00*") {
        image.resize(last + 1, '\0');
      } else {
        image.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
      }
    }
    if (image.size() != last + 1) throw std::runtime_error("wrong count: " + line);
  }
  return image;
}

// The offset must lie within the image or replace throws; bytes running past the end would
// lengthen the image.
std::string patched(std::string image, size_t offset, const std::string& bytes) {
  image.replace(offset, bytes.size(), bytes);
  return image;
}

std::string image_difference(const std::string& got, const std::string& want) {
  std::string out;
  if (got.size() != want.size()) {
    out += "size " + std::to_string(got.size()) + " want " + std::to_string(want.size()) + "; ";
  }
  for (size_t at = 0; at < got.size() && at < want.size(); ++at) {
    if (got[at] == want[at]) continue;
    char text[64];
    std::snprintf(text, sizeof text, "@%zu %02x want %02x; ", at,
                  static_cast<unsigned char>(got[at]), static_cast<unsigned char>(want[at]));
    out += text;
  }
  return out;
}
