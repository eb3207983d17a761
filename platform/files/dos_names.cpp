// DOS names on Linux: a name typed in any case found in its directory, and
// the start-up's wildcard expansion. A directory is read once for all the
// names looked up in it; it is read again for a name only when the listing
// cannot answer (the name is not in it, or the entry it gives is gone) and
// the directory has changed since, so that a directory another program
// keeps writing is not read again for every name. A wildcard takes the
// listing as the directory holds it now.
#include "platform/files/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

char fold_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string folded(std::string_view name) {
  std::string text(name);
  for (char& c : text) c = fold_ascii(c);
  return text;
}

// Bytes of the character at name[at]: a UTF-8 lead byte takes its
// continuation bytes along, anything else is one byte.
std::size_t character_length(std::string_view name, std::size_t at) {
  std::size_t length = 1;
  if (static_cast<unsigned char>(name[at]) >= 0xC0) {
    while (length < 4 && at + length < name.size() &&
           (static_cast<unsigned char>(name[at + length]) & 0xC0) == 0x80) {
      ++length;
    }
  }
  return length;
}

bool has_wildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

// Splits "dir/sub/name" into "dir/sub/" (as typed, with its slash) and "name".
std::pair<std::string, std::string> split_directory(const std::string& name) {
  std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return {"", name};
  return {name.substr(0, slash + 1), name.substr(slash + 1)};
}

// One directory as read: its entries ("." and ".." left out) and, for the
// lookup without regard to case, where each folded name stands (AMBIGUOUS
// when two entries fold alike). What identifies the directory's state is
// kept to tell when it must be read again.
struct Listing {
  static constexpr std::size_t AMBIGUOUS = ~std::size_t{0};
  struct Entry {
    std::string name;
    unsigned char type;  // d_type: DT_REG, DT_DIR, ... or DT_UNKNOWN
  };
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::size_t> by_folded_name;
};

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool is_current(const Listing& listing, const struct stat& info) {
  return listing.device == info.st_dev && listing.inode == info.st_ino &&
         same_time(listing.modified, info.st_mtim) && same_time(listing.changed, info.st_ctim);
}

bool read_listing(const char* path, const struct stat& info, Listing& listing) {
  DIR* directory = ::opendir(path);
  if (directory == nullptr) return false;
  listing = Listing{};
  listing.device = info.st_dev;
  listing.inode = info.st_ino;
  listing.modified = info.st_mtim;
  listing.changed = info.st_ctim;
  while (const dirent* entry = ::readdir(directory)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    listing.entries.push_back({std::string(name), entry->d_type});
    auto [place, added] = listing.by_folded_name.emplace(folded(name), listing.entries.size() - 1);
    if (!added) place->second = Listing::AMBIGUOUS;
  }
  ::closedir(directory);
  return true;
}

// How a listing already read is taken.
enum class Reading { AS_READ, CURRENT };

// The listings read so far, shared by the threads that load: each use of
// the cache, and of a listing it gives, holds this lock.
std::mutex listings_lock;

// The listing of directory (a prefix as typed, "" for the current
// directory), read when it is not yet known, and with CURRENT also when the
// directory has changed since; nullptr when it cannot be read. Valid until
// the next call. REQUIRES: listings_lock held.
const Listing* listing_of(const std::string& directory, Reading reading) {
  static std::unordered_map<std::string, Listing> listings;
  auto known = listings.find(directory);
  if (known != listings.end() && reading == Reading::AS_READ) return &known->second;
  const char* path = directory.empty() ? "." : directory.c_str();
  struct stat info;
  if (::stat(path, &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
  if (known != listings.end() && is_current(known->second, info)) return &known->second;
  Listing listing;
  if (!read_listing(path, info, listing)) return nullptr;
  return &(listings[directory] = std::move(listing));
}

// The one entry of directory whose name is part without regard to case, or
// nothing (none, or more than one). The listing as read answers while the
// entry it gives is there; else the directory is read again if it changed.
std::optional<std::string> unique_match(const std::string& directory, std::string_view part) {
  std::lock_guard<std::mutex> lock(listings_lock);
  for (Reading reading : {Reading::AS_READ, Reading::CURRENT}) {
    const Listing* listing = listing_of(directory, reading);
    if (listing == nullptr) return std::nullopt;
    auto found = listing->by_folded_name.find(folded(part));
    if (found == listing->by_folded_name.end() || found->second == Listing::AMBIGUOUS) continue;
    const std::string& name = listing->entries[found->second].name;
    struct stat info;
    if (::lstat((directory + name).c_str(), &info) == 0) return name;
  }
  return std::nullopt;
}

bool is_regular_entry(const std::string& directory, const Listing::Entry& entry) {
  if (entry.type == DT_REG) return true;
  if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return false;
  // A link counts as what it points to.
  struct stat info;
  return ::stat((directory + entry.name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string resolve_dos_name(const std::string& name) {
  struct stat info;
  // Only a name that is missing is looked for: any other failure (too long,
  // a loop, no permission) belongs to the name as typed.
  if (name.empty() || ::lstat(name.c_str(), &info) == 0 || errno != ENOENT) return name;
  // Component by component, each found as typed or else without regard to
  // case in the directory found so far.
  std::string found;
  found.reserve(name.size());
  std::size_t at = 0;
  while (at < name.size()) {
    if (name[at] == '/') {
      found += '/';
      ++at;
      continue;
    }
    std::size_t end = std::min(name.find('/', at), name.size());
    std::string_view part(name.data() + at, end - at);
    const std::size_t directory_length = found.size();
    found += part;
    if (part != "." && part != ".." && ::lstat(found.c_str(), &info) != 0) {
      if (errno != ENOENT) return name;
      found.resize(directory_length);
      const std::optional<std::string> match = unique_match(found, part);
      if (!match) return name;
      found += *match;
    }
    at = end;
  }
  return found;
}

bool wildcard_matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += character_length(name, n);
    } else if (p < pattern.size() && fold_ascii(pattern[p]) == fold_ascii(name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // Let the last '*' take one more character and try again from there.
      p = star + 1;
      resume += character_length(name, resume);
      n = resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> expand_wildcards(const std::vector<std::string>& arguments) {
  std::vector<std::string> expanded;
  for (const std::string& argument : arguments) {
    const auto parts = split_directory(argument);
    const std::string& directory = parts.first;
    const std::string& pattern = parts.second;
    std::vector<std::string> names;
    std::lock_guard<std::mutex> lock(listings_lock);
    const Listing* listing =
        has_wildcard(pattern) ? listing_of(directory, Reading::CURRENT) : nullptr;
    if (listing != nullptr) {
      for (const Listing::Entry& entry : listing->entries) {
        if (entry.name[0] != '.' && wildcard_matches(pattern, entry.name) &&
            is_regular_entry(directory, entry)) {
          names.push_back(directory + entry.name);
        }
      }
    }
    if (names.empty()) {
      expanded.push_back(argument);
      continue;
    }
    std::sort(names.begin(), names.end());
    expanded.insert(expanded.end(), names.begin(), names.end());
  }
  return expanded;
}

}  // namespace platform
