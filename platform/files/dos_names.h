// DOS names on Linux: names found without regard to case, and the
// start-up's wildcard expansion.
#ifndef PLATFORM_DOS_NAMES_H_
#define PLATFORM_DOS_NAMES_H_

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The name as typed when a file of exactly that name exists; else the one
// entry of its directory whose name matches it without regard to ASCII case
// (the directories on the way found the same way); else the name as typed.
std::string resolve_dos_name(const std::string& name);

// True when name matches pattern as DOS matches a wildcard: '*' stands for
// any run of characters, '?' for exactly one (a whole UTF-8 sequence counts
// as one character), every other character stands for itself without regard
// to ASCII case.
bool wildcard_matches(std::string_view pattern, std::string_view name);

// The start-up's expansion of the command line. Every argument that holds
// '*' or '?' in its last path component is replaced by the names of the
// regular files of that directory that match it, hidden files (a leading
// '.') excluded, in byte order, each prefixed with the directory part of the
// pattern as typed. An argument without wildcards, or one that matches
// nothing, stays as it was typed.
std::vector<std::string> expand_wildcards(const std::vector<std::string>& arguments);

}  // namespace platform

#endif  // PLATFORM_DOS_NAMES_H_
