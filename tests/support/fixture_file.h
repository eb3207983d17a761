// The fixtures that show the tools' version hold "@VERSION@" in its place,
// and read_fixture puts in the version the build gives every program
// (project(VERSION), version.h): a fixture follows the project's version,
// and a program that shows any other text there fails its test.
#ifndef TESTS_SUPPORT_FIXTURE_FILE_H_
#define TESTS_SUPPORT_FIXTURE_FILE_H_

#include <string>

namespace test_support {

// Where a fixture shows the version.
inline constexpr char VERSION_MARK[] = "@VERSION@";

// The bytes of the fixture at path, each VERSION_MARK made TOVIX_VERSION;
// empty when it cannot be read.
std::string read_fixture(const std::string& path);

}  // namespace test_support

#endif  // TESTS_SUPPORT_FIXTURE_FILE_H_
