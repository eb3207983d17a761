// Settings images described as readable text (tests/fixtures/setup/*.ini.txt)
// and the comparison of an image with one, for the settings tests.
#ifndef TESTS_SETUP_SETTINGS_IMAGE_H_
#define TESTS_SETUP_SETTINGS_IMAGE_H_

#include <string>

// The bytes a fixture describes; throws on a malformed line or a gap.
std::string read_image_fixture(const std::string& name);

// The image with `bytes` written over it from offset.
std::string patched(std::string image, size_t offset, const std::string& bytes);

// "" when equal, else the offsets that differ with both values, for messages.
std::string image_difference(const std::string& got, const std::string& want);

#endif  // TESTS_SETUP_SETTINGS_IMAGE_H_
