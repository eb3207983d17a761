#include "platform/process/processors.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <thread>

namespace platform::processors {
namespace {

// The first bytes of a small file of the system (up to 4 KiB); empty when
// it cannot be read. (Plain reads: the stream library would triple the
// program for two lines.)
std::string small_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char bytes[4096];
  ssize_t count;
  do {
    count = ::read(fd, bytes, sizeof bytes);
  } while (count < 0 && errno == EINTR);
  ::close(fd);
  return count > 0 ? std::string(bytes, static_cast<std::size_t>(count)) : "";
}

// A whole number above 0 at the front of text, and the text after it; 0
// when text does not begin with one.
long number_at(std::string_view& text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || value <= 0) return 0;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

}  // namespace

std::string group_path(std::string_view proc_self_cgroup) {
  std::size_t at = proc_self_cgroup.starts_with("0::") ? 0 : proc_self_cgroup.find("\n0::");
  if (at == std::string_view::npos) return "";
  at += proc_self_cgroup[at] == '\n' ? 4 : 3;
  const std::string_view rest = proc_self_cgroup.substr(at);
  return std::string(rest.substr(0, rest.find('\n')));
}

long quota(std::string_view cpu_max) {
  const long allowed = number_at(cpu_max);
  if (allowed == 0 || !cpu_max.starts_with(' ')) return 0;
  cpu_max.remove_prefix(1);
  const long period = number_at(cpu_max);
  if (period == 0) return 0;
  return allowed / period + (allowed % period != 0);
}

int usable() {
  cpu_set_t set;
  int count = 0;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) count = CPU_COUNT(&set);
  if (count <= 0) count = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const std::string path = group_path(small_file("/proc/self/cgroup"));
  if (path.empty()) return count;
  const long allowed = quota(small_file("/sys/fs/cgroup" + path + "/cpu.max"));
  return allowed > 0 ? static_cast<int>(std::min<long>(count, allowed)) : count;
}

}  // namespace platform::processors
